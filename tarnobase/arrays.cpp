/*
 * Builds the bitboard lookup tables: attacks, lines between squares, pawn-structure masks and
 * king-against-pawn regions. Squares are numbered 8 * rank + file from a1 = 0, and a set bit means
 * the square belongs to the mask. Sliding attacks rest on rotated numberings, in which the squares
 * of a file or diagonal get consecutive bits, so that six occupancy bits select a ready-made
 * attack set. Apart from the constant rank and file masks, the tables hold zeros until InitArrays
 * has run, so it must come before any use of them.
 */
#include "arrays.h"

#include <cstdlib>

#include "zobrist_keys.h"

uint8 Left90[64], Left45[64], Right45[64];
const uint64 RankArray[8] = {0xffULL,         0xff00ULL,         0xff0000ULL,         0xff000000ULL,
                             0xff00000000ULL, 0xff0000000000ULL, 0xff000000000000ULL, 0xff00000000000000ULL};
const uint64 FileArray[8] = {0x0101010101010101ULL, 0x0202020202020202ULL, 0x0404040404040404ULL,
                             0x0808080808080808ULL, 0x1010101010101010ULL, 0x2020202020202020ULL,
                             0x4040404040404040ULL, 0x8080808080808080ULL};

uint64 SqSet[64], SqClear[64];
uint64 SetL90[64], SetL45[64], SetR45[64];
uint64 ClearL90[64], ClearL45[64], ClearR45[64];
// Bit number, in the rotated board of each direction, of the second square of the line through a
// square.
int LineShift[4][64];
// Indexed by direction, square and the occupancy of the line's inner squares.
uint64 LineMask[4][64][64];
uint64 AttN[64], AttK[64], AttPw[64], AttPb[64];
uint64 ORTHO[64], DIAG[64], ORTHO_DIAG[64], NON_ORTHO[64], NON_DIAG[64];
uint64 NORTHWEST[64], NORTHEAST[64], SOUTHWEST[64], SOUTHEAST[64];
uint64 INTERPOSE[64][64], EVADE[64][64];
sint8 LINE[64][64];
uint64 InFrontW[8], InFrontB[8], NotInFrontW[8], NotInFrontB[8];
uint64 IsolatedFiles[8], FilesLeft[8], FilesRight[8];
uint64 OpenFileW[64], OpenFileB[64], DOUBLED[64];
uint64 PassedPawnW[64], PassedPawnB[64];
uint64 ProtectedPawnW[64], ProtectedPawnB[64];
uint64 IsolatedPawnW[64], IsolatedPawnB[64];
uint64 ConnectedPawns[64];
uint64 LEFT1[64], RIGHT1[64], LEFT2[64], RIGHT2[64], ADJACENT[64];
uint64 LONG_DIAG[64];
uint64 QuadrantWKbtm[64], QuadrantWKwtm[64], QuadrantBKwtm[64], QuadrantBKbtm[64];
uint64 ShepherdWK[64], ShepherdBK[64];

namespace {

bool OnBoard(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }
// An off-board square gives an empty mask, which lets the table code below step over the edge
// without testing for it.
uint64 Bit(int f, int r) { return OnBoard(f, r) ? 1ULL << (8 * r + f) : 0; }

// The squares of sq's line in direction dir, in the order of that direction's
// rotated numbering (ascending file; for a file, descending rank).
int LineSquares(int dir, int sq, int* out) {
  int f = FILE_OF(sq), r = RANK_OF(sq), n = 0;
  switch (dir) {
    case DIR_L45: {  // file + rank constant: files increase, ranks decrease
      // For e3 the sum is 6, so the files run from a to g and the line is a7 to g1. Above a sum of
      // 7 the line starts on the eighth rank instead: a sum of 9 gives c8 to h3.
      int s = f + r, f0 = s < 8 ? 0 : s - 7, f1 = s < 8 ? s : 7;
      for (int x = f0; x <= f1; x++) out[n++] = 8 * (s - x) + x;
      break;
    }
    case DIR_R45: {  // file - rank constant
      // For e3 the difference is 2 and the line is c1 to h6; a difference of -3 gives a4 to e8.
      int d = f - r, f0 = d > 0 ? d : 0, f1 = d > 0 ? 7 : 7 + d;
      for (int x = f0; x <= f1; x++) out[n++] = 8 * (x - d) + x;
      break;
    }
    case DIR_RANK:
      for (int x = 0; x < 8; x++) out[n++] = 8 * r + x;
      break;
    default:
      for (int y = 7; y >= 0; y--) out[n++] = 8 * y + f;
      break;
  }
  return n;
}

uint64 Box(int f0, int f1, int r0, int r1) {
  uint64 b = 0;
  for (int r = r0; r <= r1; r++)
    for (int f = f0; f <= f1; f++) b |= Bit(f, r);
  return b;
}

// The ray leaves out sq itself, ignores pieces and ends at the edge of the board.
uint64 Ray(int sq, int df, int dr) {
  uint64 b = 0;
  for (int f = FILE_OF(sq) + df, r = RANK_OF(sq) + dr; OnBoard(f, r); f += df, r += dr) b |= Bit(f, r);
  return b;
}

// Direction of the line through two squares (LINE encoding), or 37.
int LineOf(int a, int b) {
  if (a == b) return 37;
  int fa = FILE_OF(a), ra = RANK_OF(a), fb = FILE_OF(b), rb = RANK_OF(b);
  if (fa + ra == fb + rb) return 0;
  if (fa - ra == fb - rb) return 1;
  if (ra == rb) return 2;
  if (fa == fb) return 3;
  return 37;
}

}  // namespace

// The order of the passes matters: LineShift reads the rotated numberings, LineMask and INTERPOSE
// read SqSet, the pawn masks read IsolatedFiles and the InFront tables, and EVADE reads AttK.
void InitArrays() {
  // Rotated numberings and the line shifts.
  for (int sq = 0; sq < 64; sq++) {
    int f = FILE_OF(sq), r = RANK_OF(sq);
    // Each file becomes a run of eight bits with the eighth rank first: a8 is 0, a1 is 7 and b8 is
    // 8.
    Left90[sq] = (uint8)(8 * f + 7 - r);
  }
  {
    int n = 0;
    // Diagonals are numbered one after another from the a1 corner, by rising file within each: a1
    // is 0, a2 is 1, b1 is 2.
    for (int s = 0; s < 15; s++)
      for (int f = 0; f < 8; f++)
        if (s - f >= 0 && s - f < 8) Left45[8 * (s - f) + f] = (uint8)n++;
    n = 0;
    // The same from the h1 corner: h1 is 0, g1 is 1, h2 is 2.
    for (int e = 0; e < 15; e++) {
      int d = 7 - e;  // file - rank
      for (int f = 0; f < 8; f++)
        if (f - d >= 0 && f - d < 8) Right45[8 * (f - d) + f] = (uint8)n++;
    }
  }
  for (int sq = 0; sq < 64; sq++) {
    int line[8];
    LineSquares(DIR_L45, sq, line);
    // The added 1 skips the first square of the line, whose occupancy cannot change an attack
    // because nothing lies beyond it. On the e-file e8 has bit 32, so the shift is 33 and the
    // index starts at e7.
    LineShift[DIR_L45][sq] = Left45[line[0]] + 1;
    LineSquares(DIR_R45, sq, line);
    LineShift[DIR_R45][sq] = Right45[line[0]] + 1;
    LineShift[DIR_RANK][sq] = 8 * RANK_OF(sq) + 1;
    LineShift[DIR_FILE][sq] = 8 * FILE_OF(sq) + 1;
  }

  for (int sq = 0; sq < 64; sq++) {
    SqSet[sq] = 1ULL << sq;
    SqClear[sq] = ~SqSet[sq];
    SetL90[sq] = 1ULL << Left90[sq];
    SetL45[sq] = 1ULL << Left45[sq];
    SetR45[sq] = 1ULL << Right45[sq];
    ClearL90[sq] = ~SetL90[sq];
    ClearL45[sq] = ~SetL45[sq];
    ClearR45[sq] = ~SetR45[sq];
  }

  static const int KN[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  for (int sq = 0; sq < 64; sq++) {
    int f = FILE_OF(sq), r = RANK_OF(sq);
    AttN[sq] = AttK[sq] = 0;
    for (auto& d : KN) AttN[sq] |= Bit(f + d[0], r + d[1]);
    for (int df = -1; df <= 1; df++)
      for (int dr = -1; dr <= 1; dr++)
        if (df || dr) AttK[sq] |= Bit(f + df, r + dr);
    // These are the squares from which a pawn attacks sq, not the ones it attacks from there:
    // AttPw for e4 holds d3 and f3, where a white pawn would hit e4.
    AttPw[sq] = Bit(f - 1, r - 1) | Bit(f + 1, r - 1);
    AttPb[sq] = Bit(f - 1, r + 1) | Bit(f + 1, r + 1);
  }

  // File, rank and pawn-structure masks.
  for (int r = 0; r < 8; r++) {
    InFrontW[r] = InFrontB[r] = NotInFrontW[r] = NotInFrontB[r] = 0;
    for (int y = 0; y < 8; y++) {
      if (y > r) InFrontW[r] |= RankArray[y];
      if (y < r) InFrontB[r] |= RankArray[y];
      if (y <= r) NotInFrontW[r] |= RankArray[y];
      if (y >= r) NotInFrontB[r] |= RankArray[y];
    }
  }
  for (int f = 0; f < 8; f++) {
    IsolatedFiles[f] = (f > 0 ? FileArray[f - 1] : 0) | (f < 7 ? FileArray[f + 1] : 0);
    FilesLeft[f] = FilesRight[f] = 0;
    for (int x = 0; x < 8; x++) {
      if (x < f) FilesLeft[f] |= FileArray[x];
      if (x > f) FilesRight[f] |= FileArray[x];
    }
  }
  for (int sq = 0; sq < 64; sq++) {
    int f = FILE_OF(sq), r = RANK_OF(sq);
    uint64 neighbours = IsolatedFiles[f], three = neighbours | FileArray[f];
    OpenFileW[sq] = FileArray[f] & InFrontW[r];
    OpenFileB[sq] = FileArray[f] & InFrontB[r];
    DOUBLED[sq] = FileArray[f] & SqClear[sq];
    // A white pawn is passed when no black pawn stands on this mask, which covers its own and the
    // neighbouring files on the ranks ahead.
    PassedPawnW[sq] = three & InFrontW[r];
    PassedPawnB[sq] = three & InFrontB[r];
    ProtectedPawnW[sq] = neighbours & NotInFrontW[r];
    ProtectedPawnB[sq] = neighbours & NotInFrontB[r];
    IsolatedPawnW[sq] = neighbours & (Box(0, 7, r + 1, r + 1) | Box(0, 7, r + 2, r + 2));
    IsolatedPawnB[sq] = neighbours & (Box(0, 7, r - 1, r - 1) | Box(0, 7, r - 2, r - 2));
    ConnectedPawns[sq] = neighbours & Box(0, 7, r - 2 < 0 ? 0 : r - 2, r + 2 > 7 ? 7 : r + 2);
    LEFT1[sq] = Bit(f - 1, r);
    RIGHT1[sq] = Bit(f + 1, r);
    LEFT2[sq] = Bit(f - 2, r);
    RIGHT2[sq] = Bit(f + 2, r);
    ADJACENT[sq] = LEFT1[sq] | RIGHT1[sq];
    // Both diagonal rays point towards the farther side of the board: to the right from files a to
    // d, to the left from e to h.
    LONG_DIAG[sq] = f < 4 ? Ray(sq, 1, 1) | Ray(sq, 1, -1) : Ray(sq, -1, 1) | Ray(sq, -1, -1);
  }

  // Sliding attacks along each line for every inner-square occupancy.
  for (int dir = 0; dir < 4; dir++)
    for (int sq = 0; sq < 64; sq++) {
      int line[8] = {0}, n = LineSquares(dir, sq, line), p = 0;
      while (line[p] != sq) p++;
      for (int o = 0; o < 64; o++) {
        uint64 att = 0;
        // Bit i - 1 of o stands for line square i. End squares never count as blockers, and on
        // lines shorter than eight the surplus bits, which belong to other lines, are ignored.
        auto blocked = [&](int i) { return i >= 1 && i <= n - 2 && ((o >> (i - 1)) & 1); };
        for (int i = p + 1; i < n; i++) {
          // The square is added before the test, so the first blocker is itself attacked. From a1
          // along the rank, o = 4 puts a piece on d1 and gives b1, c1 and d1.
          att |= SqSet[line[i]];
          if (blocked(i)) break;
        }
        for (int i = p - 1; i >= 0; i--) {
          att |= SqSet[line[i]];
          if (blocked(i)) break;
        }
        LineMask[dir][sq][o] = att;
      }
    }

  // Quadrant ("square of the pawn") and shepherd tables.
  for (int sq = 0; sq < 64; sq++) {
    int f = FILE_OF(sq), r = RANK_OF(sq);
    // d is the number of moves to promotion; a pawn on its starting rank saves one by the double
    // step.
    int d = r == 6 ? 5 : r;  // black pawn
    // Set bits are squares outside the pawn's square. A black pawn on h5 has d = 4, so the box is
    // d1 to h5 and a king on the c-file is too late. If the king moves first, the next table
    // widens the box by one, to c1 to h6.
    QuadrantWKbtm[sq] = ~Box(f - d, f + d, 0, d);
    QuadrantWKwtm[sq] = ~Box(f - d - 1, f + d + 1, 0, d + 1);
    d = r == 1 ? 5 : 7 - r;  // white pawn
    QuadrantBKwtm[sq] = ~Box(f - d, f + d, 7 - d, 7);
    QuadrantBKbtm[sq] = ~Box(f - d - 1, f + d + 1, 6 - d, 7);
    uint64 s = Box(f - 1, f + 1, 0, 7);
    // A king on a rook file keeps only the neighbouring file: on a6 the mask is b7 and b8, while
    // on e6 it is d7 to f7 and d8 to f8.
    if (f == 0 || f == 7) s &= ~FileArray[f];
    ShepherdWK[sq] = r >= 5 ? s & (RankArray[6] | RankArray[7]) : r == 4 ? s & RankArray[6] : 0;
    ShepherdBK[sq] = r <= 2 ? s & (RankArray[0] | RankArray[1]) : r == 3 ? s & RankArray[1] : 0;
  }

  for (int sq = 0; sq < 64; sq++) {
    int f = FILE_OF(sq), r = RANK_OF(sq);
    NORTHWEST[sq] = Bit(f - 1, r + 1);
    NORTHEAST[sq] = Bit(f + 1, r + 1);
    SOUTHWEST[sq] = Bit(f - 1, r - 1);
    SOUTHEAST[sq] = Bit(f + 1, r - 1);
  }

  for (int k = 0; k < 64; k++)
    for (int c = 0; c < 64; c++) {
      // k is the king's square and c the checking piece's. INTERPOSE holds the squares where
      // another man ends the check, by blocking or capturing; EVADE holds the king's candidate
      // squares, which still have to be tested for other attacks.
      int l = LineOf(k, c);
      LINE[k][c] = (sint8)l;
      if (k == c) {
        INTERPOSE[k][c] = SqSet[c];
        EVADE[k][c] = 0;
        continue;
      }
      // Without a common line, as with a knight, nothing can be put in between and no neighbouring
      // square is ruled out by a line.
      if (l == 37) {
        INTERPOSE[k][c] = SqSet[c];
        EVADE[k][c] = AttK[k];
        continue;
      }
      int df = FILE_OF(c) > FILE_OF(k) ? 1 : FILE_OF(c) < FILE_OF(k) ? -1 : 0;
      int dr = RANK_OF(c) > RANK_OF(k) ? 1 : RANK_OF(c) < RANK_OF(k) ? -1 : 0;
      uint64 between = 0;
      for (int s = k + 8 * dr + df; s != c; s += 8 * dr + df) between |= SqSet[s];
      INTERPOSE[k][c] = between | SqSet[c];
      // The line is removed on both sides of the king, because a slider also reaches the square
      // behind it: with k on e4 and c on e8, e5 and e3 go. The checker's own square stays, so an
      // adjacent one can be captured.
      uint64 wholeLine = Ray(k, df, dr) | Ray(k, -df, -dr);
      EVADE[k][c] = AttK[k] & ~(wholeLine & SqClear[c]);
    }

  for (int sq = 0; sq < 64; sq++) {
    ORTHO[sq] = Ray(sq, 1, 0) | Ray(sq, -1, 0) | Ray(sq, 0, 1) | Ray(sq, 0, -1);
    DIAG[sq] = Ray(sq, 1, 1) | Ray(sq, -1, -1) | Ray(sq, 1, -1) | Ray(sq, -1, 1);
    // The complements contain sq itself, since the rays leave it out.
    NON_ORTHO[sq] = ~ORTHO[sq];
    NON_DIAG[sq] = ~DIAG[sq];
    ORTHO_DIAG[sq] = ORTHO[sq] | DIAG[sq];
  }

  InitZobrist();
}
