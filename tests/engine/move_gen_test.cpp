/*
 * Checks the move generators, from the table of capture values through exact lists for small
 * positions to properties that must hold in positions from random games. A list entry is one
 * 32-bit word with the move in bits 0-14, the check bit in bit 15 and the sort key above, so
 * comparisons of moves alone mask with 0x7fff. The generators write into the caller's array and
 * return a pointer to the closing zero word, and small helpers turn that range into strings, words
 * or sets. History values supply the keys of quiet moves and outlive a single test, so the tests
 * that rely on them or change them also reset them.
 */
#include "moves/move_gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "test_positions.h"

namespace {

// "b7b8q D800+" : the move, its sort key and the check bit.
std::string Describe(uint32 word) {
  char text[32];
  snprintf(text, sizeof text, "%s %04X%s", MoveText(word).c_str(), word >> 16, word & FlagCheck ? "+" : "");
  return text;
}

// The range is half-open: a generator's return value can be passed as the end, and its zero
// terminator is then not described.
std::vector<std::string> Describe(const typeMoveList* from, const typeMoveList* to) {
  std::vector<std::string> out;
  for (; from < to; from++) out.push_back(Describe(from->move));
  return out;
}

// ---------------------------------------------------------------------------
// Capture ordering values.

TEST(CaptureValue, MatchesTheTableForBothColours) {
  // CAPTURE_VALUE is read here without setting up a position, so the tables have to be started
  // explicitly first.
  StartEngineTables();
  // Rows: attacker P, N, B, R, Q, K; columns: empty, P, N, B, R, Q.
  static const uint32 TABLE[6][6] = {
      {0x06008000, 0xB0100000, 0xB8200000, 0xC0200000, 0xC8200000, 0xD0200000},
      {0x05008000, 0xAF000000, 0xB7100000, 0xBF100000, 0xC7200000, 0xCF200000},
      {0x04008000, 0xAE000000, 0xB6100000, 0xBE100000, 0xC6200000, 0xCE200000},
      {0x03008000, 0xAD000000, 0xB5000000, 0xBD000000, 0xC5100000, 0xCD200000},
      {0x02008000, 0xAC000000, 0xB4000000, 0xBC000000, 0xC4000000, 0xCC100000},
      {0x07000000, 0xAB000000, 0xB3000000, 0xBB000000, 0xC3000000, 0xCB000000}};
  // A bishop has two piece codes. The other rows leave the second entry zero, which codes() takes
  // as "no second code".
  static const int CODES[6][2] = {{wEnumP}, {wEnumN}, {wEnumBL, wEnumBD}, {wEnumR}, {wEnumQ}, {wEnumK}};
  auto codes = [](int row) {
    std::vector<int> c = {CODES[row][0]};
    if (CODES[row][1]) c.push_back(CODES[row][1]);
    return c;
  };
  for (int a = 0; a < 6; a++)
    for (int v = 0; v < 6; v++)
      for (int ac : codes(a))
        for (int vc : v ? codes(v - 1) : std::vector<int>{0}) {
          // A black code is the white code plus 8, but an empty square is 0 for both sides and
          // must not be shifted. Pawn takes knight gives 0xB8200000 either way, the value that
          // appears as key B820 in the lists below.
          const int blackVictim = vc ? vc + 8 : 0;
          EXPECT_EQ(CAPTURE_VALUE[ac][blackVictim], TABLE[a][v]) << ac << " x " << blackVictim;
          EXPECT_EQ(CAPTURE_VALUE[ac + 8][vc], TABLE[a][v]) << ac + 8 << " x " << vc;
        }
  for (int a = 0; a < 16; a++) {
    EXPECT_EQ(CAPTURE_VALUE[a][wEnumK], 0u);
    EXPECT_EQ(CAPTURE_VALUE[a][bEnumK], 0u);
    // The loop starts at 1 because column 0 is the empty target, whose values are not zero and
    // were compared above.
    for (int v = 1; v < 16; v++)  // own pieces and the codes that are no piece
      if ((a >= 8) == (v >= 8) || a % 8 == 0 || v % 8 == 0) {
        EXPECT_EQ(CAPTURE_VALUE[a][v], 0u) << a << " " << v;
      }
  }
}

// ---------------------------------------------------------------------------
// Exact lists of small positions.

struct ListCase {
  // Becomes part of the test name, so it must be unique and made of letters and digits only.
  const char* name;
  const char* fen;
  enum Kind { CAPTURES, ORDINARY, EVASIONS } kind;
  uint64 mask;  // captures and evasions only
  // Compared element by element, so a change in the order of generation fails the test just as a
  // missing move does.
  std::vector<std::string> expected;
};

// Found by googletest through argument-dependent lookup, so it has to stay in the namespace of
// ListCase. A failure then shows the FEN instead of the raw bytes of the struct.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.fen; }

class ExactList : public ::testing::TestWithParam<ListCase> {};

TEST_P(ExactList, GivesTheMovesInOrderWithTheirKeys) {
  const ListCase& c = GetParam();
  OwnedPosition pos;
  HistoryReset();  // the keys of quiet moves are the starting history values
  typePOS* P = pos.Set(c.fen);
  Mobility(P);
  typeMoveList list[MAX_LIST];
  typeMoveList* end = c.kind == ListCase::CAPTURES   ? CaptureMoves(P, list, c.mask)
                      : c.kind == ListCase::ORDINARY ? OrdinaryMoves(P, list)
                                                     : EvasionMoves(P, list, c.mask);
  // The returned pointer addresses the terminator itself, not the word after it, so an empty list
  // returns its own start.
  EXPECT_EQ(end->move, 0u);
  EXPECT_EQ(Describe(list, end), c.expected);
}

// Keys of plain captures are the upper halves of CAPTURE_VALUE. A capture that queens adds 2800 to
// the pawn's capture value in CaptureMoves (C820 for a rook becomes F020) and 2000 in EvasionMoves
// (E820). Quiet evasions take the empty column, whose bit 15 is set for all but the king: the +
// after c3e2 0500 comes from there and does not mean check. In the case with mask a8, Rd1xd5 is
// dropped while the en passant capture and b7b8q stay, because the mask does not apply to those
// pawn moves.
const ListCase LIST_CASES[] = {
    {"PromotionsByCaptureAndPush", "r7/1P1k4/8/8/8/8/8/7K w - - 0 1", ListCase::CAPTURES, ~0ULL,
     {"b7b8q D800", "b7b8n C200", "b7a8q F020"}},
    {"UnderPromotionsAreOrdinary", "r7/1P1k4/8/8/8/8/8/7K w - - 0 1", ListCase::ORDINARY, 0,
     {"h1g1 0800", "h1g2 0800", "h1h2 0800", "b7b8r 0800", "b7b8b 0800", "b7a8n 0800", "b7a8r 0800",
      "b7a8b 0800"}},
    {"BlackPromotionsMirrorWhite", "7k/8/8/8/8/8/1p1K4/R7 b - - 0 1", ListCase::CAPTURES, ~0ULL,
     {"b2b1q D800", "b2b1n C200", "b2a1q F020"}},
    {"DoubleStepBeforeSingleStepAndPawnChecks", "8/8/8/8/2k5/8/1P6/K7 w - - 0 1", ListCase::ORDINARY, 0,
     {"b2b4 0800", "b2b3 0800+", "a1b1 0800", "a1a2 0800"}},
    {"PieceOrderAndCheckBits", "3k4/8/8/8/3N4/8/7R/K3B3 w - - 0 1", ListCase::ORDINARY, 0,
     {"h2h1 0800",  "h2a2 0800",  "h2b2 0800",  "h2c2 0800",  "h2d2 0800",  "h2e2 0800",  "h2f2 0800",
      "h2g2 0800",  "h2h3 0800",  "h2h4 0800",  "h2h5 0800",  "h2h6 0800",  "h2h7 0800",  "h2h8 0800+",
      "e1d2 0800",  "e1f2 0800",  "e1c3 0800",  "e1g3 0800",  "e1b4 0800",  "e1h4 0800+", "e1a5 0800+",
      "a1b1 0800",  "a1a2 0800",  "a1b2 0800",  "d4c2 0800",  "d4e2 0800",  "d4b3 0800",  "d4f3 0800",
      "d4b5 0800",  "d4f5 0800",  "d4c6 0800+", "d4e6 0800+"}},
    {"MaskLimitsPieceCapturesOnly", "q2rk3/1P6/8/3pP3/8/8/8/Q2RK3 w - d6 0 1", ListCase::CAPTURES,
     1ULL << A8, {"e5d6 B010", "a1a8 CC10", "b7b8q D800", "b7a8q F820"}},
    {"KingCapturesAreNotFilteredForDefenders", "4k3/8/8/8/8/4p3/3n4/4K3 w - - 0 1", ListCase::CAPTURES, ~0ULL,
     {"e1d2 B300"}},
    {"BlocksAndKingStepsOnACheckingLine", "k3r3/8/8/8/8/2N5/3P4/4K3 w - - 0 1", ListCase::EVASIONS, ~0ULL,
     {"e1d1 0700", "e1f1 0700", "e1f2 0700", "c3e2 0500+", "c3e4 0500+"}},
    {"CaptureOfAKnightChecker", "k7/8/8/8/8/3n4/4P3/4K3 w - - 0 1", ListCase::EVASIONS, ~0ULL,
     {"e1d1 0700", "e1f1 0700", "e1d2 0700", "e2d3 B820"}},
    {"PawnCheckerAllowsTheStepAwayBehindTheKing", "4k3/8/8/3p4/4K3/8/8/8 w - - 0 1", ListCase::EVASIONS,
     ~0ULL,
     {"e4d3 0700", "e4e3 0700", "e4f3 0700", "e4d4 0700", "e4f4 0700", "e4d5 AB00", "e4e5 0700",
      "e4f5 0700"}},
    {"DoubleCheckGivesOnlyKingMoves", "4k3/8/8/8/3Q4/3n4/8/r3K3 w - - 0 1", ListCase::EVASIONS, ~0ULL,
     {"e1d2 0700", "e1e2 0700"}},
    {"EnPassantRemovesTheCheckingPawn", "4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1", ListCase::EVASIONS, ~0ULL,
     {"e4d3 0700", "e4e3 0700", "e4f3 0700", "e4d4 0700", "e4f4 0700", "e4d5 AB00", "e4f5 0700",
      "e5d6 B010"}},
    {"EnPassantIsNoAnswerToAnotherChecker", "4k3/8/8/3pP3/8/8/8/r3K3 w - d6 0 1", ListCase::EVASIONS, ~0ULL,
     {"e1d2 0700", "e1e2 0700", "e1f2 0700"}},
    {"PromotionsByCapturingTheChecker", "1r5k/P7/8/8/8/8/8/1K6 w - - 0 1", ListCase::EVASIONS, ~0ULL,
     {"b1a1 0700", "b1c1 0700", "b1a2 0700", "b1c2 0700", "a7b8q E820", "a7b8n 0000", "a7b8r 0000",
      "a7b8b 0000"}},
    {"PromotionsThatBlock", "r6K/2P5/8/8/8/8/8/k7 w - - 0 1", ListCase::EVASIONS, ~0ULL,
     {"h8g7 0700", "h8h7 0700", "c7c8q 0600+", "c7c8n 0000", "c7c8r 0000", "c7c8b 0000"}},
    {"PawnPushesThatBlock", "4k3/8/8/8/r6K/2P5/1P1P4/8 w - - 0 1", ListCase::EVASIONS, ~0ULL,
     {"h4g3 0700", "h4h3 0700", "h4g5 0700", "h4h5 0700", "c3c4 0600+", "b2b4 0600+", "d2d4 0600+"}},
    {"EvasionMaskLimitsDestinations", "k3r3/8/8/8/8/2N5/3P4/4K3 w - - 0 1", ListCase::EVASIONS,
     (1ULL << F1) | (1ULL << E4), {"e1f1 0700", "c3e4 0500+"}},
};

// The lambda replaces the numeric suffix of each test with the case name, so a single position can
// be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Generators, ExactList, ::testing::ValuesIn(LIST_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Castling: the squares the king crosses must be empty and unattacked; the
// rook's square and b1 may be attacked.

struct CastleCase {
  const char* fen;
  // Whether the move is expected for the side to move. False demands that it is absent.
  bool kingSide, queenSide;
};

TEST(Castling, DependsOnlyOnTheCrossedSquares) {
  static const CastleCase CASES[] = {
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
      {"4k2r/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},    // h1 rook attacked
      {"4k3/8/8/8/4b3/8/8/R3K2R w KQ - 0 1", true, true},   // b1 and h1 attacked
      {"4k3/8/8/8/2b5/8/8/R3K2R w KQ - 0 1", false, true},  // f1 attacked
      {"4k3/8/8/2b5/8/8/8/R3K2R w KQ - 0 1", false, true},  // g1 attacked
      {"4k3/8/8/8/6b1/8/8/R3K2R w KQ - 0 1", true, false},  // d1 attacked
      {"4k3/8/8/8/5b2/8/8/R3K2R w KQ - 0 1", true, false},  // c1 attacked
      {"4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", false, false}, // b1 and g1 occupied
      {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", false, true},
      {"4k3/8/8/8/8/8/8/R3K2R w K - 0 1", true, false},
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", true, true},
      {"r3k2r/8/8/8/2B5/8/8/4K3 b kq - 0 1", false, true},  // f8 attacked
      {"r3k2r/8/8/8/8/8/8/3RK3 b kq - 0 1", true, false},   // d8 attacked
  };
  OwnedPosition pos;
  for (const CastleCase& c : CASES) {
    typePOS* P = pos.Set(c.fen);
    // An offset to be added to a square, not a rank number: E1 + 56 is E8, so the same two move
    // words serve both colours.
    const int rank = P->wtm ? 0 : 56;
    const uint32 shortMove = MakeMoveWord(E1 + rank, G1 + rank, FlagCastling);
    const uint32 longMove = MakeMoveWord(E1 + rank, C1 + rank, FlagCastling);
    std::set<uint32> moves;
    // Dropping the key and the check bit leaves the castling flag in place, so a castling move
    // matches only with its flag.
    for (uint32 m : GeneratedList(P)) moves.insert(m & 0x7fff);
    EXPECT_EQ(moves.count(shortMove), c.kingSide ? 1u : 0u) << c.fen;
    EXPECT_EQ(moves.count(longMove), c.queenSide ? 1u : 0u) << c.fen;
  }
}

// ---------------------------------------------------------------------------
// SortOrdinary.

std::vector<uint32> Sorted(std::vector<uint32> words, uint32 s1, uint32 s2, uint32 s3) {
  // Supplies the terminator that a generator would have written; the end pointer passed below
  // addresses it. It is pushed before data() is taken because the push may reallocate. The casts
  // need typeMoveList to be laid out as a single uint32.
  words.push_back(0);
  SortOrdinary(reinterpret_cast<typeMoveList*>(words.data()),
               reinterpret_cast<typeMoveList*>(words.data()) + words.size() - 1, s1, s2, s3);
  return words;
}

TEST(SortOrdinary, RemovesHashMoveAndKillersAndSortsTheRest) {
  // Whole words are compared, in descending order. Keys 0900 and 0800 put b before a and c, and
  // bit 15 then puts c before a.
  const uint32 a = 0x08000000 | MakeMoveWord(E2, E4), b = 0x09000000 | MakeMoveWord(D2, D4);
  const uint32 c = 0x08008000 | MakeMoveWord(G1, F3);  // same key with the check bit
  const uint32 k = 0x0A000000 | MakeMoveWord(B1, C3);
  struct Case {
    std::vector<uint32> in;
    uint32 s1, s2, s3;
    // As long as the input plus its terminator: each removed move leaves one more zero at the end.
    std::vector<uint32> out;
  } cases[] = {
      {{}, 0, 0, 0, {0}},
      {{a}, a & 0x7fff, 0, 0, {0, 0}},
      {{a, b, c}, a & 0x7fff, b & 0x7fff, c & 0x7fff, {0, 0, 0, 0}},  // only the three removed moves
      {{a, b, c}, 0, 0, 0, {b, c, a, 0}},                             // the check bit wins a tie
      {{k, a, b, c}, 0, k & 0x7fff, 0, {b, c, a, 0, 0}},               // removed at the front
      {{a, k, b}, 0, 0, k | FlagCheck, {b, a, 0, 0}},                  // compared on bits 0-14 only
      {{a, b, k}, k & 0x7fff, 0, 0, {b, a, 0, 0}},                     // removed at the end
  };
  for (const Case& t : cases) EXPECT_EQ(Sorted(t.in, t.s1, t.s2, t.s3), t.out);
}

TEST(SortOrdinary, AgreesWithAReferenceSortOnRandomLists) {
  std::mt19937 rng(7);
  for (int round = 0; round < 500; round++) {
    std::vector<uint32> words;
    const int n = rng() % 60;
    std::set<uint32> used;
    while ((int)words.size() < n) {
      // Zero is excluded because it ends a list and, as one of the three moves to remove, stands
      // for none.
      uint32 move = 1 + rng() % 0x7fff;
      if (!used.insert(move).second) continue;
      // Only eight different keys for up to 59 moves, so ties are frequent and the lower bits have
      // to decide. As the moves are distinct, no two words are equal and there is exactly one
      // right order.
      words.push_back(((rng() % 8) << 24) | (rng() & FlagCheck) | move);
    }
    uint32 s[3] = {0, 0, 0};
    for (uint32& x : s)
      if (n && rng() % 2) x = words[rng() % n] & 0x7fff;
    std::vector<uint32> expected;
    for (uint32 w : words)
      if ((w & 0x7fff) != s[0] && (w & 0x7fff) != s[1] && (w & 0x7fff) != s[2]) expected.push_back(w);
    std::sort(expected.begin(), expected.end(), std::greater<uint32>());
    // Pads with the zeros that SortOrdinary leaves: ten words with two removed give eight sorted
    // words and three zeros.
    expected.resize(words.size() + 1, 0);
    EXPECT_EQ(Sorted(words, s[0], s[1], s[2]), expected);
  }
}

// ---------------------------------------------------------------------------
// Properties over positions of random games.

int MirrorPiece(int p) {
  // Bit 3 is the colour. Flipping the ranks moves a piece to a square of the other colour, so the
  // two bishop codes also change places; this relies on their differing in bit 0 alone.
  int m = p ^ 8;
  if ((m & 7) == wEnumBL || (m & 7) == wEnumBD) m ^= 1;
  return m;
}

uint32 MirrorWord(uint32 w) {
  // Key, check bit and move flags stay as they are, and only the squares flip: e2e4 becomes e7e5.
  return (w & 0xffff8000) | (w & FlagMask) | MakeMoveWord(FROM(w) ^ 56, TO(w) ^ 56);
}

// Each rank is one byte, so reversing the bytes sends square s to s ^ 56, in step with MirrorWord.
uint64 MirrorSet(uint64 b) { return __builtin_bswap64(b); }

// History values that differ from entry to entry but are the same for a
// piece and its mirror image.
void SetMirroredHistory() {
  std::mt19937 rng(11);
  for (int p = 1; p < 8; p++)
    for (int s = 0; s < 64; s++) {
      const uint16 h = (uint16)(rng() & 0xffff);
      HistoryOf(0)[p][s] = h;
      HistoryOf(0)[MirrorPiece(p)][s ^ 56] = h;
    }
}

std::vector<uint32> Words(const typeMoveList* from, const typeMoveList* to) {
  std::vector<uint32> out;
  for (; from < to; from++) out.push_back(from->move);
  return out;
}

TEST(MoveGenProperties, BlackListsMirrorWhiteLists) {
  SetMirroredHistory();
  // A failing ASSERT returns from the test at once. The destructor still resets the history, so
  // later tests do not see the random values.
  struct Restore {
    ~Restore() { HistoryReset(); }
  } restore;
  OwnedPosition pos, mirror;
  std::mt19937 rng(5);
  int compared = 0;
  for (const std::string& fen : PlayoutFens()) {
    typePOS* P = pos.Set(fen.c_str());
    const std::string mirrored = MirrorFen(fen);
    typePOS* M = mirror.Set(mirrored.c_str());
    // Confirms that the mirrored position was set up as intended, so that a later difference
    // points to the generators.
    ASSERT_EQ(FenOf(M), mirrored);
    Mobility(P);
    Mobility(M);
    // The generator yields 32 bits at a time, so two draws are joined into one 64-bit mask.
    const uint64 masks[2] = {~0ULL, ((uint64)rng() << 32) ^ rng()};
    for (uint64 mask : masks) {
      typeMoveList a[MAX_LIST], b[MAX_LIST];
      std::vector<std::pair<std::vector<uint32>, std::vector<uint32>>> lists;
      if (InCheck(P)) {
        // The generator call is an argument of Words, so the array is filled before Words reads
        // it. The second list gets the mirrored mask, or the two sides would be limited to
        // different squares.
        lists.push_back({Words(a, EvasionMoves(P, a, mask)), Words(b, EvasionMoves(M, b, MirrorSet(mask)))});
      } else {
        lists.push_back({Words(a, CaptureMoves(P, a, mask)), Words(b, CaptureMoves(M, b, MirrorSet(mask)))});
        lists.push_back({Words(a, OrdinaryMoves(P, a)), Words(b, OrdinaryMoves(M, b))});
      }
      for (auto& [mine, theirs] : lists) {
        for (uint32& w : mine) w = MirrorWord(w);
        ASSERT_EQ(mine, theirs) << fen;
        compared++;
      }
    }
  }
  // Keeps the test from passing on too few positions to mean anything.
  EXPECT_GT(compared, 2000);
}

// Generators may emit moves that expose the king, so both sides of a comparison pass through this
// filter. Returning a set makes order irrelevant.
std::set<uint32> LegalOf(typePOS* P, const std::vector<uint32>& words, bool dropCastling) {
  std::set<uint32> out;
  for (uint32 w : words) {
    const uint32 m = w & 0x7fff;
    if (dropCastling && IsCastling(m)) continue;
    if (LeavesKingSafe(P, m)) out.insert(m);
  }
  return out;
}

TEST(MoveGenProperties, EvasionsAreExactlyTheLegalRepliesToCheck) {
  OwnedPosition pos;
  int checks = 0;
  for (const std::string& fen : PlayoutFens()) {
    typePOS* P = pos.Set(fen.c_str());
    Mobility(P);
    if (!InCheck(P)) continue;
    checks++;
    typeMoveList list[MAX_LIST];
    const std::vector<uint32> evasions = Words(list, EvasionMoves(P, list, ~0ULL));
    // OrdinaryMoves starts writing at the terminator of the captures, which joins both lists into
    // one. Reusing the array is fine because Words has already copied the evasions.
    const std::vector<uint32> others = Words(list, OrdinaryMoves(P, CaptureMoves(P, list, ~0ULL)));
    // The other generators assume no check; castling out of check is theirs
    // to get wrong and is left out of the comparison.
    EXPECT_EQ(LegalOf(P, evasions, false), LegalOf(P, others, true)) << fen;
    // Only king moves are filtered against attacked squares in advance.
    for (uint32 w : evasions)
      if (FROM(w) == (P->wtm ? P->wKsq : P->bKsq)) {
        EXPECT_TRUE(LeavesKingSafe(P, w & 0x7fff)) << fen;
      }
  }
  EXPECT_GT(checks, 100);
}

TEST(MoveGenProperties, NoDuplicatesAndCheckBitsMarkDirectChecks) {
  OwnedPosition pos;
  for (const std::string& fen : PlayoutFens()) {
    typePOS* P = pos.Set(fen.c_str());
    std::set<uint32> moves;
    for (uint32 w : GeneratedList(P)) EXPECT_TRUE(moves.insert(w & 0x7fff).second) << fen << " " << MoveText(w);
    if (InCheck(P)) continue;
    typeMoveList list[MAX_LIST];
    const typeMoveList* end = OrdinaryMoves(P, list);
    const int king = P->wtm ? P->wKsq : P->bKsq;
    for (const typeMoveList* m = list; m < end; m++) {
      const uint32 move = m->move & 0x7fff;
      // King moves, castling included, and promotions never carry the bit here, even when they do
      // give check, so they are left out of the comparison.
      if (FROM(move) == king || IsPromotion(move)) {
        EXPECT_FALSE(m->move & FlagCheck) << fen << " " << MoveText(move);
        continue;
      }
      Make(P, move);
      Mobility(P);
      // Make has passed the move to the other side, so P->wtm now selects the king that may be in
      // check. Testing only the destination square leaves out discovered checks by another piece.
      // The set must be read before Undo.
      const bool direct = ((P->wtm ? P->DYN->wKcheck : P->DYN->bKcheck) & SqSet[TO(move)]) != 0;
      Undo(P, move);
      EXPECT_EQ((m->move & FlagCheck) != 0, direct) << fen << " " << MoveText(move);
    }
    Mobility(P);
  }
}

}  // namespace
