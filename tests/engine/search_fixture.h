// Helpers of the search tests: colour-mirrored FEN and moves, move words from
// UCI text.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <sstream>
#include <string>

#include "search/search.h"
#include "time/go_command.h"
#include "board/set_position.h"
#include "test_positions.h"

// Sets the position up, runs one `go` command on it and returns what the search
// printed.
inline std::string SearchOutput(typePOS* P, const std::string& fen, const char* go) {
  std::string text = "fen " + fen;
  InitPosition(P, text.data());
  std::string goLine = go;
  InitSearch(P, goLine.data());
  testing::internal::CaptureStdout();
  Search(P);
  return testing::internal::GetCapturedStdout();
}

// The move of the bestmove line, or "" when there is none.
inline std::string BestMoveOf(const std::string& output) {
  std::smatch m;
  return std::regex_search(output, m, std::regex("bestmove (\\S+)")) ? m[1].str() : "";
}

inline uint32 MirrorMove(uint32 m) { return (m & ~0xfffu) | ((FROM(m) ^ 56) << 6) | (TO(m) ^ 56); }

// A move word from UCI text in the position (castling, en passant and
// promotion flags as the `position` command sets them).
inline uint32 MoveOf(typePOS* P, const char* text) { return ParseMoveText(P, text); }
