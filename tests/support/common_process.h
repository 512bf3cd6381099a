// Runs a program with text on its standard input and collects what it prints.
#pragma once
#include <string>
#include <vector>

struct ProcessResult {
  std::string out;  // standard output
  int status;       // exit status, or -1 when the program did not exit normally
  std::string err;  // standard error
};

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input);
// The lines of a text, without their newlines.
std::vector<std::string> Lines(const std::string& text);
