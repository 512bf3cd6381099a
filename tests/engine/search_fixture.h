// Helpers of the search tests: colour-mirrored FEN and moves, move words from
// UCI text.
#pragma once
#include <cctype>
#include <sstream>
#include <string>

#include "test_positions.h"

// The same position with the colours exchanged and the board turned over.
inline std::string MirrorFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, side, castle, ep, half, full;
  in >> board >> side >> castle >> ep >> half >> full;
  std::string ranks[8], cur;
  int r = 0;
  for (char c : board) {
    if (c == '/') ranks[r++] = cur, cur.clear();
    else cur += (char)(isupper((unsigned char)c) ? tolower(c) : toupper(c));
  }
  ranks[r] = cur;
  std::string out;
  for (int i = 7; i >= 0; i--) out += ranks[i] + (i ? "/" : "");
  std::string oo;
  for (char c : castle) oo += c == '-' ? c : (char)(isupper((unsigned char)c) ? tolower(c) : toupper(c));
  // Keep the canonical letter order K, Q, k, q.
  std::string sorted;
  for (char c : std::string("KQkq"))
    if (oo.find(c) != std::string::npos) sorted += c;
  if (sorted.empty()) sorted = "-";
  if (ep != "-") ep[1] = (char)('1' + '8' - ep[1]);
  return out + (side == "w" ? " b " : " w ") + sorted + " " + ep + " " + half + " " + full;
}

inline uint32 MirrorMove(uint32 m) { return (m & ~0xfffu) | ((FROM(m) ^ 56) << 6) | (TO(m) ^ 56); }

// A move word from UCI text in the position (castling, en passant and
// promotion flags as the `position` command sets them).
inline uint32 MoveOf(typePOS* P, const char* text) { return ParseMoveText(P, text); }
