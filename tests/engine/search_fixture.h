// Helpers of the search tests: colour-mirrored FEN and moves, move words from
// UCI text.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <sstream>
#include <string>

#include "uci/search_driver.h"
#include "uci/go_command.h"
#include "board/set_position.h"
#include "test_positions.h"

// Mates in 1 to 3, the depth that finds each, its move (empty: any mating
// move) and the score it reports.
struct MateCase {
  const char* fen;
  const char* go;
  const char* best;
  const char* score;
};
inline const MateCase MATE_CASES[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go depth 4", "a1a8", "mate 1"},
    {"r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "go depth 4", "a8a1", "mate 1"},
    {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", "go depth 6", "", "mate 2"},
    {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", "go depth 8", "f6a6", "mate 3"},
    {"6k1/3qb1pp/4p3/ppp1P3/8/2PP1Q2/PP4PP/5RK1 w - - 0 1", "go depth 8", "f3f7", "mate 3"},
    {"2r3k1/p4p2/3Rp2p/1p2P1pK/8/1P4P1/P3Q2P/1q6 b - - 0 1", "go depth 8", "b1g6", "mate 3"},
};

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
