/*
 * Generates captures, quiet moves and check evasions for either colour from one set of templates,
 * and sorts the quiet ones. A list entry is one word: sort key in the upper bits, then flags, then
 * the from and to squares, so comparing whole words orders moves. Each generator appends at the
 * given pointer, ends the list with a zero word and returns the address of that zero. The attack
 * and checker maps in DYN must be filled beforehand, and pins are not tested here.
 */
#include "moves/move_gen.h"

#include "moves/history.h"

// Indexed by moving piece, then by the piece on the target square. Pairings never filled in, such
// as a piece and its own colour, stay 0.
uint32 CAPTURE_VALUE[16][16];

void InitCaptureValues() {
  // Piece classes: pawn 0, knight 1, bishop 2, rook 3, queen 4, king 5, by
  // White piece code; -1 for the empty square and the code that is no piece.
  static const int CLASS[8] = {-1, 0, 1, 5, 2, 2, 3, 4};
  static const int WORTH[6] = {1, 3, 3, 5, 9, 0};
  for (auto& row : CAPTURE_VALUE)
    for (uint32& v : row) v = 0;
  for (int a = 1; a < 8; a++) {
    const int ac = CLASS[a];
    // Onto an empty square (evasions only): a king step, or a block marked with
    // the check bit, pawn blocks first.
    const uint32 quiet = ac == 5 ? 0x07000000u : ((uint32)(6 - ac) << 24) | FlagCheck;
    CAPTURE_VALUE[a][0] = CAPTURE_VALUE[a + 8][0] = quiet;
    for (int v = 1; v < 8; v++) {
      const int vc = CLASS[v];
      if (vc == 5) continue;  // a king is never captured
      // The victim's step of 8 outweighs the attacker's range of 0 to 5, so the best victim comes
      // first and the cheapest attacker breaks ties: pawn takes queen gives 0xD0, queen takes
      // queen 0xCC, queen takes pawn 0xAC.
      uint32 key = (uint32)(0xB0 + 8 * vc - ac) << 24;
      // The king's worth is 0, which would mark its every capture as good, so king captures carry
      // neither flag.
      if (ac != 5) {
        if (WORTH[vc] > WORTH[ac]) key |= GOOD_CAPTURE;
        if (WORTH[vc] == WORTH[ac]) key |= EVEN_CAPTURE;
      }
      CAPTURE_VALUE[a][v + 8] = CAPTURE_VALUE[a + 8][v] = key;
    }
  }
}

namespace {

// Sort-key additions of promotions, in the key's units.
constexpr uint32 KEY(uint32 k) { return k << 16; }
// A push has no victim, so its key is absolute; 0xD8 in the top byte puts a queen push above pawn
// takes queen at 0xD0.
constexpr uint32 PROM_Q_PUSH = KEY(0xD800), PROM_N_PUSH = KEY(0xC200);
// These are added to the value of the victim. The largest sum, capturing a queen while queening,
// has 0xD0 + 0x28 = 0xF8 in the top byte and so does not overflow.
constexpr uint32 PROM_Q_CAPTURE = KEY(0x2800), PROM_N_CAPTURE = KEY(0x1A00), PROM_Q_EVASION = KEY(0x2000);

constexpr uint32 CHECK_BIT = FlagCheck;

// Target in bits 0 to 5, origin in bits 6 to 11: e2 (12) to e4 (28) is 12 * 64 + 28 = 796.
inline uint32 Word(int fr, int to) { return (uint32)to | ((uint32)fr << 6); }

// The geometry of one colour as seen by its own pawns.
template <Color Us> struct Geo {
  using S = Side<Us>;
  static constexpr int up = S::push;
  static constexpr int capA = S::white ? 7 : -9;  // pawn capture towards the a-file
  static constexpr int capH = S::white ? 9 : -7;  // pawn capture towards the h-file
  // Black's steps are negative and a negative shift count is undefined, hence the two directions.
  static uint64 Shift(uint64 b, int d) { return d > 0 ? b << d : b >> -d; }
  static uint64 Rank(int r) { return RankArray[S::relRank(r)]; }
  // Takes the first square of b in this side's own order (rank by rank from its
  // back rank, files ascending) and removes it, so that the two colours list
  // their moves as mirror images.
  static int Next(uint64& b) {
    if constexpr (S::white) {
      int s = BSF(b);
      BitClear(b);
      return s;
    } else {
      // The byte swap mirrors the ranks and ^ 56 mirrors the found square back. With Black pawns
      // on a7 (48) and a2 (8), a7 becomes bit 8 and is returned first.
      int s = BSF(__builtin_bswap64(b)) ^ 56;
      b ^= SqSet[s];
      return s;
    }
  }
};

template <Color Us> struct Lists {
  using S = Side<Us>;
  using G = Geo<Us>;

  static uint64 TheirAttacks(const typePOS* P) { return S::white ? P->DYN->bAtt : P->DYN->wAtt; }
  static int OwnKing(const typePOS* P) { return S::white ? P->wKsq : P->bKsq; }
  static int TheirKing(const typePOS* P) { return S::white ? P->bKsq : P->wKsq; }

  // Moves of one piece kind to the squares of `to` with the upper part taken
  // from CAPTURE_VALUE (captures and evasions).
  template <typename Attacks>
  static typeMoveList* ValuedMoves(const typePOS* P, typeMoveList* L, uint64 pieces, int row, uint64 to,
                                   Attacks att) {
    while (pieces) {
      const int fr = G::Next(pieces);
      for (uint64 t = att(fr) & to; t;) {
        const int s = G::Next(t);
        (L++)->move = CAPTURE_VALUE[row][P->sq[s]] | Word(fr, s);
      }
    }
    return L;
  }

  // Quiet moves of one piece kind keyed by history, with the check bit on `checks`.
  template <typename Attacks>
  static typeMoveList* QuietMoves(const typePOS* P, typeMoveList* L, uint64 pieces, uint64 to, uint64 checks,
                                  Attacks att) {
    // The counters are 16 bits wide, so KEY moves them wholly into the upper half of the word,
    // clear of the squares below.
    const uint16(*H)[64] = HistoryOf(P->cpu);
    while (pieces) {
      const int fr = G::Next(pieces);
      const int piece = P->sq[fr];
      for (uint64 t = att(fr) & to; t;) {
        const int s = G::Next(t);
        (L++)->move = KEY(H[piece][s]) | (checks & SqSet[s] ? CHECK_BIT : 0u) | Word(fr, s);
      }
    }
    return L;
  }

  // Expects mask to hold only squares occupied by the opponent. En passant and promotion pushes
  // ignore it, because their target squares are empty.
  static typeMoveList* CapturesOf(typePOS* P, typeMoveList* L, uint64 mask) {
    const typeDYNAMIC* D = P->DYN;
    const uint64 pawns = P->bitboard[S::P];
    const uint64 ownAtt = S::white ? D->wAtt : D->bAtt;
    const uint64 theirKing = SqSet[TheirKing(P)];
    const int ep = D->ep;
    if (ep && RANK_OF(ep) == S::relRank(5)) {
      const uint32 value = CAPTURE_VALUE[S::P][S::theirOff + wEnumP] | FlagEP;
      // A pawn capturing towards the a-file starts one file to the right, so a target on the
      // h-file has no such origin. For White and ep d6 (43) the origin is 43 - 7 = 36, e5.
      if (FILE_OF(ep) != 7 && P->sq[ep - G::capA] == S::P) (L++)->move = value | Word(ep - G::capA, ep);
      if (FILE_OF(ep) != 0 && P->sq[ep - G::capH] == S::P) (L++)->move = value | Word(ep - G::capH, ep);
    }
    // When no own piece attacks a masked square, all ordinary captures can be skipped at once.
    if (mask & ownAtt) {
      const uint64 onMask = mask & ~G::Rank(7);
      // Without the file mask an a-file pawn would wrap round the board edge: a4 (24) + 7 is h4
      // (31). Captures on the last rank are left to the promotion loop below.
      for (uint64 b = G::Shift(pawns & ~FileArray[0], G::capA) & onMask; b;) {
        const int to = G::Next(b);
        (L++)->move = CAPTURE_VALUE[S::P][P->sq[to]] | Word(to - G::capA, to);
      }
      for (uint64 b = G::Shift(pawns & ~FileArray[7], G::capH) & onMask; b;) {
        const int to = G::Next(b);
        (L++)->move = CAPTURE_VALUE[S::P][P->sq[to]] | Word(to - G::capH, to);
      }
      L = ValuedMoves(P, L, P->bitboard[S::N], S::N, mask, [](int s) { return AttN[s]; });
      // Both bishop codes have the same piece class, so the row of BL serves for all bishops.
      L = ValuedMoves(P, L, Bishops<Us>(P), S::BL, mask, [P](int s) { return AttB(P, s); });
      L = ValuedMoves(P, L, P->bitboard[S::R], S::R, mask, [P](int s) { return AttR(P, s); });
      L = ValuedMoves(P, L, P->bitboard[S::Q], S::Q, mask, [P](int s) { return AttQ(P, s); });
      // Unlike the quiet king steps, king captures are not filtered by the opponent's attacks, so
      // a defended victim is listed too.
      L = ValuedMoves(P, L, SqSet[OwnKing(P)], S::K, mask, [](int s) { return AttK[s]; });
    }
    static constexpr int CAPTURE_STEPS[2] = {G::capA, G::capH};
    for (uint64 b = pawns & G::Rank(6); b;) {
      const int fr = G::Next(b);
      int to = fr + G::up;
      if (!P->sq[to]) {
        (L++)->move = PROM_Q_PUSH | FlagPromQ | Word(fr, to);
        // Only knight promotions that attack the enemy king belong here; OrdinaryOf lists the
        // others, so that the two lists do not repeat each other.
        if (AttN[to] & theirKing) (L++)->move = PROM_N_PUSH | FlagPromN | Word(fr, to);
      }
      for (const int d : CAPTURE_STEPS) {
        if (FILE_OF(fr) == (d == G::capA ? 0 : 7)) continue;
        to = fr + d;
        if (!(mask & SqSet[to])) continue;
        const uint32 value = CAPTURE_VALUE[S::P][P->sq[to]];
        (L++)->move = (value + PROM_Q_CAPTURE) | FlagPromQ | Word(fr, to);
        if (AttN[to] & theirKing) (L++)->move = (value + PROM_N_CAPTURE) | FlagPromN | Word(fr, to);
      }
    }
    L->move = 0;
    return L;
  }

  static typeMoveList* OrdinaryOf(typePOS* P, typeMoveList* L) {
    const typeDYNAMIC* D = P->DYN;
    const uint16(*H)[64] = HistoryOf(P->cpu);
    const uint64 occupied = P->OccupiedBW, empty = ~occupied;
    const uint64 theirAtt = TheirAttacks(P);
    const uint64 pawns = P->bitboard[S::P];
    const int theirK = TheirKing(P), ownK = OwnKing(P);
    const int e1 = S::rel(E1), g1 = S::rel(G1), c1 = S::rel(C1);
    const uint64 shortPath = SqSet[S::rel(F1)] | SqSet[g1];
    const uint64 longPath = SqSet[S::rel(B1)] | SqSet[c1] | SqSet[S::rel(D1)];
    const uint64 longSafe = SqSet[c1] | SqSet[S::rel(D1)];
    // The king's path must be empty and unattacked. The king's own square is not tested, so this
    // generator expects a side that is not in check.
    if ((D->oo & (S::white ? WhiteOO : BlackOO)) && !(occupied & shortPath) && !(theirAtt & shortPath))
      (L++)->move = KEY(H[S::K][g1]) | FlagCastling | Word(e1, g1);
    // The b-file square must be empty for the rook to pass but may be attacked, as the king does
    // not cross it.
    if ((D->oo & (S::white ? WhiteOOO : BlackOOO)) && !(occupied & longPath) && !(theirAtt & longSafe))
      (L++)->move = KEY(H[S::K][c1]) | FlagCastling | Word(e1, c1);

    // Squares from which each piece kind would attack the enemy king, found by looking outwards
    // from that king. Only direct checks get the check bit, not discovered ones.
    const uint64 pawnChecks = S::white ? AttPw[theirK] : AttPb[theirK];
    const uint64 knightChecks = AttN[theirK];
    const uint64 rookLines = (P->bitboard[S::Q] | P->bitboard[S::R]) ? AttR(P, theirK) : 0;
    const uint64 bishopLines = (P->bitboard[S::Q] | Bishops<Us>(P)) ? AttB(P, theirK) : 0;

    for (uint64 b = G::Shift(pawns & ~G::Rank(6), G::up) & empty; b;) {
      const int to = G::Next(b), fr = to - G::up;
      // A single step that lands on the third rank came from the second, so the pawn may go one
      // further if that square is empty too.
      if (RANK_OF(to) == S::relRank(2) && !P->sq[to + G::up]) {
        const int to2 = to + G::up;
        (L++)->move = KEY(H[S::P][to2]) | (pawnChecks & SqSet[to2] ? CHECK_BIT : 0u) | Word(fr, to2);
      }
      (L++)->move = KEY(H[S::P][to]) | (pawnChecks & SqSet[to] ? CHECK_BIT : 0u) | Word(fr, to);
    }
    L = QuietMoves(P, L, P->bitboard[S::Q], empty, rookLines | bishopLines, [P](int s) { return AttQ(P, s); });
    L = QuietMoves(P, L, P->bitboard[S::R], empty, rookLines, [P](int s) { return AttR(P, s); });
    L = QuietMoves(P, L, Bishops<Us>(P), empty, bishopLines, [P](int s) { return AttB(P, s); });
    L = QuietMoves(P, L, SqSet[ownK], empty & ~theirAtt, 0, [](int s) { return AttK[s]; });
    L = QuietMoves(P, L, P->bitboard[S::N], empty, knightChecks, [](int s) { return AttN[s]; });

    const uint64 theirs = P->bitboard[S::theirOff];
    for (uint64 b = pawns & G::Rank(6); b;) {
      const int fr = G::Next(b);
      // Underpromotions, by push or capture, are keyed by the pawn's history like quiet moves;
      // queen promotions are left to CapturesOf.
      auto under = [&](int to) {
        const uint32 key = KEY(H[S::P][to]) | Word(fr, to);
        if (!(AttN[to] & SqSet[theirK])) (L++)->move = key | FlagPromN;
        (L++)->move = key | FlagPromR;
        (L++)->move = key | FlagPromB;
      };
      if (!P->sq[fr + G::up]) under(fr + G::up);
      if (FILE_OF(fr) != 0 && (theirs & SqSet[fr + G::capA])) under(fr + G::capA);
      if (FILE_OF(fr) != 7 && (theirs & SqSet[fr + G::capH])) under(fr + G::capH);
    }
    L->move = 0;
    return L;
  }

  // Needs at least one checker, as BSF of an empty set has no meaningful result. King moves come
  // first, then captures of a lone checker and blocks.
  static typeMoveList* EvasionsOf(typePOS* P, typeMoveList* L, uint64 mask) {
    const typeDYNAMIC* D = P->DYN;
    const int k = OwnKing(P);
    const int theirPawn = S::theirOff + wEnumP;
    const uint64 checkers = S::white ? D->wKcheck : D->bKcheck;
    const int first = BSF(checkers);
    uint64 kingTo = ~P->bitboard[S::OCC] & ~TheirAttacks(P) & mask;
    // A pawn's check does not run on through the king, so every step stays possible; for other
    // checkers EVADE narrows the steps.
    kingTo &= P->sq[first] == theirPawn ? AttK[k] : EVADE[k][first];
    // Clearing the lowest bit leaves a second checker, if there is one. One move cannot capture or
    // block both, so the target becomes empty and only king moves remain.
    const uint64 others = checkers & (checkers - 1);
    if (others) {
      const int second = BSF(others);
      if (P->sq[second] != theirPawn) kingTo &= EVADE[k][second];
    }
    L = ValuedMoves(P, L, SqSet[k], S::K, kingTo, [](int s) { return AttK[s]; });
    const uint64 target = others ? 0 : mask & INTERPOSE[k][first];
    if (!target) {
      L->move = 0;
      return L;
    }
    const uint64 pawns = P->bitboard[S::P];
    const uint64 last = G::Rank(7);
    // Evasions list all four promotions here. The underpromotions have no sort key and so fall
    // behind the queen.
    auto pawnMove = [&](int fr, int to, uint32 queenValue) {
      if (SqSet[to] & last) {
        (L++)->move = queenValue | FlagPromQ | Word(fr, to);
        (L++)->move = FlagPromN | Word(fr, to);
        (L++)->move = FlagPromR | Word(fr, to);
        (L++)->move = FlagPromB | Word(fr, to);
      } else {
        (L++)->move = CAPTURE_VALUE[S::P][P->sq[to]] | Word(fr, to);
      }
    };
    const uint64 checkerSquares = target & P->bitboard[S::theirOff];
    for (uint64 b = G::Shift(pawns & ~FileArray[7], G::capH) & checkerSquares; b;) {
      const int to = G::Next(b);
      pawnMove(to - G::capH, to, CAPTURE_VALUE[S::P][P->sq[to]] + PROM_Q_EVASION);
    }
    for (uint64 b = G::Shift(pawns & ~FileArray[0], G::capA) & checkerSquares; b;) {
      const int to = G::Next(b);
      pawnMove(to - G::capA, to, CAPTURE_VALUE[S::P][P->sq[to]] + PROM_Q_EVASION);
    }
    const int ep = D->ep;
    // En passant answers the check only when the pawn it removes, one step behind ep, is in the
    // target set.
    if (ep && RANK_OF(ep) == S::relRank(5) && (target & SqSet[ep - G::up])) {
      const uint32 value = CAPTURE_VALUE[S::P][theirPawn] | FlagEP;
      if (FILE_OF(ep) != 0 && P->sq[ep - G::capH] == S::P) (L++)->move = value | Word(ep - G::capH, ep);
      if (FILE_OF(ep) != 7 && P->sq[ep - G::capA] == S::P) (L++)->move = value | Word(ep - G::capA, ep);
    }
    const uint64 empty = ~P->OccupiedBW;
    const uint64 blocks = target & empty;
    for (uint64 b = G::Shift(pawns, G::up) & blocks; b;) {
      const int to = G::Next(b);
      pawnMove(to - G::up, to, CAPTURE_VALUE[S::P][0]);
    }
    // The inner shift must land on an empty square before the second step is taken. A double step
    // never reaches the last rank, so pawnMove is not needed.
    for (uint64 b = G::Shift(G::Shift(pawns & G::Rank(1), G::up) & empty, G::up) & blocks; b;) {
      const int to = G::Next(b);
      (L++)->move = CAPTURE_VALUE[S::P][0] | Word(to - 2 * G::up, to);
    }
    // The target holds both the checker and the blocking squares, so CAPTURE_VALUE supplies a
    // capture key or a block key by what stands there.
    L = ValuedMoves(P, L, P->bitboard[S::N], S::N, target, [](int s) { return AttN[s]; });
    L = ValuedMoves(P, L, Bishops<Us>(P), S::BL, target, [P](int s) { return AttB(P, s); });
    L = ValuedMoves(P, L, P->bitboard[S::R], S::R, target, [P](int s) { return AttR(P, s); });
    L = ValuedMoves(P, L, P->bitboard[S::Q], S::Q, target, [P](int s) { return AttQ(P, s); });
    L->move = 0;
    return L;
  }
};

}  // namespace

template <Color Us> typeMoveList* CapturesT(typePOS* POSITION, typeMoveList* LIST, uint64 mask) {
  return Lists<Us>::CapturesOf(POSITION, LIST, mask);
}
template <Color Us> typeMoveList* OrdinaryT(typePOS* POSITION, typeMoveList* LIST) {
  return Lists<Us>::OrdinaryOf(POSITION, LIST);
}
template <Color Us> typeMoveList* EvasionsT(typePOS* POSITION, typeMoveList* LIST, uint64 mask) {
  return Lists<Us>::EvasionsOf(POSITION, LIST, mask);
}

// The template bodies are visible only in this translation unit, so both colours are instantiated
// explicitly for callers elsewhere.
template typeMoveList* CapturesT<WHITE>(typePOS*, typeMoveList*, uint64);
template typeMoveList* CapturesT<BLACK>(typePOS*, typeMoveList*, uint64);
template typeMoveList* OrdinaryT<WHITE>(typePOS*, typeMoveList*);
template typeMoveList* OrdinaryT<BLACK>(typePOS*, typeMoveList*);
template typeMoveList* EvasionsT<WHITE>(typePOS*, typeMoveList*, uint64);
template typeMoveList* EvasionsT<BLACK>(typePOS*, typeMoveList*, uint64);

typeMoveList* CaptureMoves(typePOS* POSITION, typeMoveList* list, uint64 mask) {
  // Intersecting with the opponent's occupancy establishes what CapturesOf expects of its mask.
  if (POSITION->wtm) return WhiteCaptures(POSITION, list, mask & POSITION->bitboard[bEnumOcc]);
  return BlackCaptures(POSITION, list, mask & POSITION->bitboard[wEnumOcc]);
}

typeMoveList* OrdinaryMoves(typePOS* POSITION, typeMoveList* list) {
  return POSITION->wtm ? WhiteOrdinary(POSITION, list) : BlackOrdinary(POSITION, list);
}

typeMoveList* EvasionMoves(typePOS* POSITION, typeMoveList* list, uint64 mask) {
  return POSITION->wtm ? WhiteEvasions(POSITION, list, mask) : BlackEvasions(POSITION, list, mask);
}

// Drops the moves s1, s2 and s3 from m1 up to m2 and sorts the rest in descending order, filling
// the freed tail with zeros. The low 15 bits identify a move, without its key. A zero argument
// removes nothing, since a move's two squares differ.
void SortOrdinary(typeMoveList* m1, typeMoveList* m2, uint32 s1, uint32 s2, uint32 s3) {
  if (m1 == m2) return;
  s1 &= 0x7fff, s2 &= 0x7fff, s3 &= 0x7fff;
  auto removed = [=](uint32 m) {
    m &= 0x7fff;
    return m == s1 || m == s2 || m == s3;
  };
  // Trimming the tail first makes the last entry one that stays, which is the sorted suffix the
  // loop below starts from.
  long n = m2 - m1;  // entries still in the list
  while (n > 0 && removed(m1[n - 1].move)) m1[--n].move = 0;
  // Insertion sort from the back: everything after i is already sorted and free of removed moves.
  // Keys 5, 9, 7 stay as they are at i = 1, then 5 moves past both to give 9, 7, 5.
  for (long i = n - 2; i >= 0; i--) {
    const uint32 m = m1[i].move;
    if (removed(m)) {
      for (long j = i; j < n - 1; j++) m1[j].move = m1[j + 1].move;
      m1[--n].move = 0;
      continue;
    }
    long j = i + 1;
    for (; j < n && m1[j].move > m; j++) m1[j - 1].move = m1[j].move;
    m1[j - 1].move = m;
  }
}
