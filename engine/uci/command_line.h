// velbrin's command-line forms. Without arguments the engine speaks UCI; a
// first argument that names a form runs that form instead and ends the program.
#pragma once
#include "position.h"

struct CommandLineForm {
  const char* word;       // the first argument
  const char* arguments;  // what follows it, as --help shows it
  const char* help;       // its line of --help
  bool needs_engine;      // runs after the banner and the engine's start-up
  // Runs the form on the arguments after the word; returns the exit status.
  int (*run)(typePOS* POSITION, int argc, char** argv);
};

// The form named by word, or null.
const CommandLineForm* FindCommandLineForm(const char* word);
