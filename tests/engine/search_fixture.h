// Helpers of the search tests: colour-mirrored FEN and moves, move words from
// UCI text.
#pragma once
#include <cctype>
#include <sstream>
#include <string>

#include "test_positions.h"

inline uint32 MirrorMove(uint32 m) { return (m & ~0xfffu) | ((FROM(m) ^ 56) << 6) | (TO(m) ^ 56); }

// A move word from UCI text in the position (castling, en passant and
// promotion flags as the `position` command sets them).
inline uint32 MoveOf(typePOS* P, const char* text) { return ParseMoveText(P, text); }
