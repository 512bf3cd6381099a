/*
 * Builds a position from text or from the starting array, and writes one back as FEN. InitPosition
 * first vets the command, then ReadFEN fills the squares, side, rights, en passant square and
 * counters, InitBitboards derives the rest from them, and the listed moves are played one by one.
 * A malformed command is refused with a message and the old position is kept, but a bad field, an
 * impossible position or an unknown move ends the program. The record stack and the key stack
 * restart with each set-up.
 */
#include "board/set_position.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eval/evaluation.h"
#include "hash/eval_hash.h"
#include "search/search_control.h"
#include "base/settings.h"
#include "search/stop_check.h"
#include "base/output.h"
#include "moves/history.h"
#include "board/make_move.h"
#include "mobility.h"
#include "moves/move_gen.h"
#include "hash/pawn_hash.h"
#include "eval/static.h"
#include "hash/Zobrist.h"
#include "zobrist_keys.h"

bool BOARD_IS_OK = false;
bool NEW_GAME = true;

static const char START_FEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// The index is the piece code, Black's being White's plus 8. The zeros fill the two codes that are
// no piece.
static const char PIECE_LETTERS[] = "0PNKBBRQ0pnkbbrq";

namespace {

// Piece code of a FEN letter on a square (bishops by square colour), or 0.
int PieceOfLetter(char c, int sq) {
  int code = 0;
  for (int i = 1; i < 16; i++)
    if (PIECE_LETTERS[i] == c && i != 8) {
      code = i;
      break;
    }
  // The search stops at the first B, the light-squared code; on a dark square such as c1 the next
  // code is the right one.
  if ((code & 7) == wEnumBL && (SqSet[sq] & DARK)) code++;
  return code;
}

const char* SkipBlanks(const char* s) {
  while (*s == ' ') s++;
  return s;
}

// Copies one blank-delimited word (at most cap - 1 characters) and returns the
// text after it.
const char* NextWord(const char* s, char* word, size_t cap) {
  s = SkipBlanks(s);
  size_t n = 0;
  while (*s && *s != ' ') {
    // A longer word is cut but still skipped whole, so its tail is never taken for the next field.
    if (n + 1 < cap) word[n++] = *s;
    s++;
  }
  word[n] = 0;
  return s;
}

// True when the move equals (on bits 0-14) one of the moves the generators give
// in the position: evasions when in check, else captures and ordinary moves.
bool IsGeneratedMove(typePOS* POSITION, uint32 move) {
  typeMoveList list[MAX_LIST];
  // Must come before the check fields are read, since Make copies only part of the record and does
  // not work them out.
  Mobility(POSITION);
  const typeDYNAMIC* D = POSITION->DYN;
  const typeMoveList* end;
  if (POSITION->wtm ? D->wKcheck : D->bKcheck)
    end = EvasionMoves(POSITION, list, ~0ULL);
  else
    end = OrdinaryMoves(POSITION, CaptureMoves(POSITION, list, ~0ULL));
  for (const typeMoveList* m = list; m < end; m++)
    if ((m->move & 0x7fff) == move) return true;
  return false;
}

}  // namespace

// The placement field: exactly 8 ranks of 8 squares, separated by '/', from
// the eighth rank down. Anything else ends the program with the reason.
void ReadBoard(typePOS* POSITION, const char* board) {
  memset(POSITION->sq, 0, sizeof POSITION->sq);
  int ranks = 1;
  for (const char* c = board; *c; c++) ranks += *c == '/';
  // Checked first, so that rank cannot fall below 0 in the loop.
  if (ranks != 8) FEN_ERROR("FEN %s: the board has %d ranks, not 8\n", board, ranks);
  int rank = 7, file = 0;
  for (const char* c = board;; c++) {
    if (*c == '/' || !*c) {
      if (file != 8) FEN_ERROR("FEN %s: rank %d has %d squares, not 8\n", board, rank + 1, file);
      if (!*c) break;
      rank--;
      file = 0;
    } else if (*c >= '1' && *c <= '8') {
      file += *c - '0';
    } else {
      // file may already be 8 here; the mask keeps the index below 64 until the test at the end of
      // the loop reports the rank.
      const int code = PieceOfLetter(*c, 8 * rank + (file & 7));
      if (!code)
        FEN_ERROR("FEN %s: '%c' on rank %d is neither a piece letter nor a count of empty squares\n", board, *c,
                  rank + 1);
      if (file < 8) POSITION->sq[8 * rank + file] = (uint8)code;
      file++;
    }
    if (file > 8) FEN_ERROR("FEN %s: rank %d has more than 8 squares\n", board, rank + 1);
  }
}

char* ReadFEN(typePOS* POSITION, char* I) {
  char board[128];
  const char* s = NextWord(I, board, sizeof board);
  ReadBoard(POSITION, board);

  memset(POSITION->DYN_ROOT, 0, 256 * sizeof(typeDYNAMIC));
  POSITION->DYN = POSITION->DYN_ROOT;
  typeDYNAMIC* D = POSITION->DYN;
  // The key stack restarts with the new game record, so that repeated set-ups
  // never push it past its end.
  POSITION->StackHeight = 0;

  char word[128];
  s = NextWord(s, word, sizeof word);
  if (!strcmp(word, "w"))
    POSITION->wtm = 1;
  else if (!strcmp(word, "b"))
    POSITION->wtm = 0;
  else
    FEN_ERROR("FEN side to move '%s': neither w nor b\n", word);

  // The index is the rights mask: K 1, Q 2, k 4, q 8, so Kq is 9.
  static const char* const CASTLING[16] = {"-",   "K",   "Q",   "KQ",  "k",   "Kk",  "Qk",  "KQk",
                                           "q",   "Kq",  "Qq",  "KQq", "kq",  "Kkq", "Qkq", "KQkq"};
  s = NextWord(s, word, sizeof word);
  int oo = -1;
  for (int i = 0; i < 16; i++)
    if (!strcmp(word, CASTLING[i])) oo = i;
  if (oo < 0) FEN_ERROR("FEN castling rights '%s': neither - nor some of K, Q, k, q in this order\n", word);
  D->oo = (uint8)oo;

  s = NextWord(s, word, sizeof word);
  D->ep = 0;
  if (strcmp(word, "-")) {
    const bool square = word[0] >= 'a' && word[0] <= 'h' && word[1] >= '1' && word[1] <= '8' && !word[2];
    const int ep = square ? (word[0] - 'a') + 8 * (word[1] - '1') : 0;
    if (!square)
      FEN_ERROR("FEN en passant square '%s': neither - nor a square such as e3\n", word);
    // Kept only when a pawn of the side to move can capture onto it, and only
    // where a double step can have left it: on the sixth rank (third for
    // Black), empty, with the enemy pawn just beyond it. Any other square
    // would make the capture remove a pawn that is not there.
    uint64 capturers = POSITION->wtm ? AttPw[ep] : AttPb[ep];
    int pawn = POSITION->wtm ? wEnumP : bEnumP;
    // With White to move and e6 (44), the rank index is 5, 44 must be empty, 36 must hold a black
    // pawn, and a white pawn must stand on d5 or f5.
    bool usable = RANK_OF(ep) == (POSITION->wtm ? 5 : 2) && POSITION->sq[ep] == 0 &&
                  POSITION->sq[POSITION->wtm ? ep - 8 : ep + 8] == (POSITION->wtm ? bEnumP : wEnumP);
    bool capturer = false;
    for (uint64 b = capturers; b; BitClear(b))
      if (POSITION->sq[BSF(b)] == pawn) capturer = true;
    usable = usable && capturer;
    // An unusable square is dropped without an error. MakeT also asks for a pawn able to capture
    // before it records the square, so a position gets the same key whether read or played.
    if (usable) D->ep = (uint8)ep;
  }

  // The two counters may be left out (EPD style): halfmove 0, move number 1.
  // A word "moves" ends the FEN early.
  auto counter = [&](long& n) {
    // s moves on only when a counter was read, so the word "moves" stays in place for
    // InitPosition.
    const char* after = NextWord(s, word, sizeof word);
    if (!word[0] || !strcmp(word, "moves")) return false;
    s = after;
    n = strtol(word, nullptr, 10);
    return true;
  };
  // The full-move number; text that is no number, and numbers below 1, count as 1.
  long rev = 0, number = 1;
  if (counter(rev)) counter(number);
  D->reversible = (uint8)(rev < 0 ? 0 : rev > 255 ? 255 : rev);
  number = number < 1 ? 1 : number > MAX_FULL_MOVE ? MAX_FULL_MOVE : number;
  // White on move 1 gives ply 0 and Black on move 3 gives 5, which a ply / 2 + 1 as in EmitFen
  // turns back into 3.
  POSITION->RootGamePly = 2 * (number - 1) + (POSITION->wtm ? 0 : 1);

  InitBitboards(POSITION);
  return (char*)s;
}

// Rebuilds what is derived from sq, wtm, oo and ep, which the caller must have set. The counts are
// checked before the king squares are looked up, and each failed check ends the program.
void InitBitboards(typePOS* POSITION) {
  BOARD_IS_OK = false;
  typeDYNAMIC* D = POSITION->DYN;
  memset(POSITION->bitboard, 0, sizeof POSITION->bitboard);
  POSITION->OccupiedBW = POSITION->OccupiedL90 = POSITION->OccupiedL45 = POSITION->OccupiedR45 = 0;
  D->HASH = D->PAWN_HASH = 0;
  D->material = D->STATIC = 0;
  for (int s = 0; s < 64; s++) {
    int p = POSITION->sq[s];
    if (!p) continue;
    D->STATIC += PieceSquareValue[p][s];
    D->HASH ^= ZOBRIST[p][s];
    if (p == wEnumP || p == bEnumP) D->PAWN_HASH ^= ZOBRIST[p][s];
    D->material += MATERIAL_VALUE[p];
    POSITION->bitboard[p] |= SqSet[s];
    POSITION->bitboard[p < 8 ? wEnumOcc : bEnumOcc] |= SqSet[s];
    OccupancySet(POSITION, s);
  }
  auto count = [&](int p) { return POPCNT(POSITION->bitboard[p]); };
  // These counts no longer fit the digits of MATERIAL_VALUE, so the top bit marks the sum.
  for (int off = 0; off <= 8; off += 8)
    if (count(off + wEnumQ) >= 2 || count(off + wEnumR) >= 3 || count(off + wEnumN) >= 3 ||
        count(off + wEnumBL) >= 2 || count(off + wEnumBD) >= 2)
      D->material |= 0x80000000;

  // What no game can reach, said in words: the counts of each side (one king;
  // no more pieces than promotions can give), pawns on a back rank, castling
  // rights without their king and rook.
  struct Limit {
    int piece, most;
    const char* name;
  };
  // The starting number plus eight promotions: 1 + 8 queens, 2 + 8 rooks, and 1 + 8 bishops on one
  // square colour.
  static const Limit limits[] = {{wEnumQ, 9, "queens"},          {wEnumR, 10, "rooks"},
                                 {wEnumBL, 9, "light-squared bishops"}, {wEnumBD, 9, "dark-squared bishops"},
                                 {wEnumN, 10, "knights"},        {wEnumP, 8, "pawns"}};
  for (int off = 0; off <= 8; off += 8) {
    const char* side = off ? "Black" : "White";
    if (count(off + wEnumK) != 1) ERROR_END("bad position: %s has %d kings, not 1\n", side, count(off + wEnumK));
    for (const Limit& l : limits)
      if (count(off + l.piece) > l.most)
        ERROR_END("bad position: %s has %d %s, at most %d\n", side, count(off + l.piece), l.name, l.most);
    if (count(off + wEnumBL) + count(off + wEnumBD) > 10)
      ERROR_END("bad position: %s has %d bishops, at most 10\n", side, count(off + wEnumBL) + count(off + wEnumBD));
    if (count(off + wEnumOcc) > 16)
      ERROR_END("bad position: %s has %d men, at most 16\n", side, count(off + wEnumOcc));
  }
  if ((POSITION->bitboard[wEnumP] | POSITION->bitboard[bEnumP]) & (RankArray[0] | RankArray[7]))
    ERROR_END("bad position: a pawn on the first or eighth rank\n");
  const uint8* b = POSITION->sq;
  if (((D->oo & WhiteOO) && (b[E1] != wEnumK || b[H1] != wEnumR)) ||
      ((D->oo & WhiteOOO) && (b[E1] != wEnumK || b[A1] != wEnumR)) ||
      ((D->oo & BlackOO) && (b[E8] != bEnumK || b[H8] != bEnumR)) ||
      ((D->oo & BlackOOO) && (b[E8] != bEnumK || b[A8] != bEnumR)))
    ERROR_END("bad position: a castling right without its king and rook on their squares\n");

  POSITION->wKsq = (uint8)BSF(POSITION->bitboard[wEnumK]);
  POSITION->bKsq = (uint8)BSF(POSITION->bitboard[bEnumK]);
  D->HASH ^= ZobristCastling[D->oo];
  if (D->ep) D->HASH ^= ZobristEP[D->ep & 7];
  if (POSITION->wtm) D->HASH ^= ZobristWTM;
  // Pawns entered in the loop; the kings and rights complete the key. Side to move and en passant
  // stay out, and MakeT updates it by the same parts.
  D->PAWN_HASH ^= ZOBRIST[wEnumK][POSITION->wKsq] ^ ZOBRIST[bEnumK][POSITION->bKsq] ^
                  ZobristCastling[D->oo] ^ PAWN_HASH_SEED;

  // Evaluated with very wide bounds. It has to precede the check test below, which reads fields of
  // this record.
  Eval(POSITION, -0x7fff0000, 0x7fff0000, 0);
  POSITION->STACK[POSITION->StackHeight] = D->HASH;
  if (POSITION->wtm ? D->bKcheck : D->wKcheck)
    ERROR_END("bad position: %s to move can capture the king\n", POSITION->wtm ? "White" : "Black");
  BOARD_IS_OK = true;
}

// Returns 0 for text that is no move. The flags come from the current board, so the position must
// be the one the move is played in; whether the move is possible there is left to IsGeneratedMove.
uint32 ParseMoveText(const typePOS* POSITION, const char* w) {
  size_t n = strlen(w);
  if (n != 4 && n != 5) return 0;
  if (w[0] < 'a' || w[0] > 'h' || w[2] < 'a' || w[2] > 'h' || w[1] < '1' || w[1] > '8' || w[3] < '1' ||
      w[3] > '8')
    return 0;
  int fr = (w[0] - 'a') + 8 * (w[1] - '1'), to = (w[2] - 'a') + 8 * (w[3] - '1');
  uint32 move = MakeMoveWord(fr, to);
  int piece = POSITION->sq[fr] & 7;
  // A king step of two squares, such as e1g1 (4 to 6), is taken as castling.
  if (piece == wEnumK && (fr - to == 2 || to - fr == 2)) move |= FlagCastling;
  // 0 means no en passant square but is also a1, so without the last test a pawn reaching a1 would
  // get the flag.
  if (piece == wEnumP && to == POSITION->DYN->ep && POSITION->DYN->ep) move |= FlagEP;
  if (n == 5) {
    switch (tolower((unsigned char)w[4])) {  // GUIs may send the letter in upper case
      case 'b': move |= FlagPromB; break;
      case 'n': move |= FlagPromN; break;
      case 'r': move |= FlagPromR; break;
      case 'q': move |= FlagPromQ; break;
      default: return 0;
    }
  }
  return move;
}

void InitPosition(typePOS* POSITION, char* I) {
  CONTROL.node_check = 0;
  SETTINGS.search_tarno_bases = true;
  char word[16];
  const char* s = NextWord(I, word, sizeof word);

  // Refuse before touching the position: a FEN must have at least its first
  // four fields and the move list must leave the search room on the stack.
  const char* fenText = nullptr;
  if (!strcmp(word, "startpos")) {
  } else if (!strcmp(word, "fen")) {
    fenText = s;
    const char* t = s;
    char field[128];
    int fields = 0;
    // Counts only the first four fields; a move list that starts sooner also ends the count.
    for (; fields < 4; fields++) {
      t = NextWord(t, field, sizeof field);
      if (!field[0] || !strcmp(field, "moves")) break;
    }
    if (fields < 4) {
      SEND("info string position refused: a FEN needs at least four fields\n");
      return;
    }
  } else {
    SEND("info string position refused: expected startpos or fen\n");
    return;
  }
  const char* movesAt = strstr(s, "moves");
  if (movesAt) {
    int count = 0;
    char mv[16];
    for (const char* t = movesAt + 5; *SkipBlanks(t);) {
      t = NextWord(t, mv, sizeof mv);
      count++;
    }
    if (count > MAX_GAME_PLIES) {
      SEND("info string position refused: more than %d moves\n", MAX_GAME_PLIES);
      return;
    }
  }

  if (fenText)
    s = ReadFEN(POSITION, (char*)fenText);
  else
    ReadFEN(POSITION, (char*)START_FEN);

  // After startpos, s still points past that word, because the result of ReadFEN on START_FEN is
  // dropped.
  s = NextWord(s, word, sizeof word);
  if (!strcmp(word, "moves")) {
    char mv[16];
    for (;;) {
      s = NextWord(s, mv, sizeof mv);
      if (!mv[0]) break;
      // Read against the position after the earlier moves, since the castling and en passant flags
      // depend on it.
      uint32 move = ParseMoveText(POSITION, mv);
      if (!move || !IsGeneratedMove(POSITION, move)) ERROR_END("moves? %s\n", mv);
      Make(POSITION, move);
    }
  }
  // Make raised height for each move; it returns to 0 here, while DYN and the key stack keep the
  // game so far.
  POSITION->height = 0;
  if (NEW_GAME) ResetPositionalGain();
}

// ARR must have room for the whole text; the board alone can take 71 characters. Castling letters
// come out in the order ReadFEN accepts.
char* EmitFen(typePOS* POSITION, char* ARR) {
  char* o = ARR;
  for (int r = 7; r >= 0; r--) {
    int empty = 0;
    for (int f = 0; f < 8; f++) {
      int p = POSITION->sq[8 * r + f];
      if (!p) {
        empty++;
        continue;
      }
      if (empty) *o++ = (char)('0' + empty), empty = 0;
      *o++ = PIECE_LETTERS[p];
    }
    if (empty) *o++ = (char)('0' + empty);
    if (r) *o++ = '/';
  }
  const typeDYNAMIC* D = POSITION->DYN;
  *o++ = ' ';
  *o++ = POSITION->wtm ? 'w' : 'b';
  *o++ = ' ';
  if (!D->oo) *o++ = '-';
  if (D->oo & WhiteOO) *o++ = 'K';
  if (D->oo & WhiteOOO) *o++ = 'Q';
  if (D->oo & BlackOO) *o++ = 'k';
  if (D->oo & BlackOOO) *o++ = 'q';
  *o++ = ' ';
  // After 1. e4 is played from the start this gives a dash, as no black pawn can capture on e3.
  if (D->ep) {
    *o++ = (char)('a' + FILE_OF(D->ep));
    *o++ = (char)('1' + RANK_OF(D->ep));
  } else {
    *o++ = '-';
  }
  o += sprintf(o, " %d %lld", D->reversible, (long long)(GamePly(POSITION) / 2 + 1));
  return ARR;
}

// Sets up the starting array directly rather than from START_FEN; full also clears the hash
// tables, the history and the gains.
void NewGame(typePOS* POSITION, bool full) {
  memset(POSITION->sq, 0, sizeof POSITION->sq);
  memset(POSITION->DYN_ROOT, 0, 256 * sizeof(typeDYNAMIC));
  POSITION->wtm = 1;
  POSITION->height = 0;
  POSITION->DYN = POSITION->DYN_ROOT + 1;
  // Record 1 with ply -1 stands where ReadFEN has record 0 with ply 0.
  POSITION->RootGamePly = -1;
  POSITION->DYN->oo = 15;
  POSITION->DYN->ep = 0;
  POSITION->DYN->reversible = 0;
  static const uint8 back[8] = {wEnumR, wEnumN, wEnumBD, wEnumQ, wEnumK, wEnumBL, wEnumN, wEnumR};
  for (int f = 0; f < 8; f++) {
    POSITION->sq[f] = back[f];
    POSITION->sq[8 + f] = wEnumP;
    POSITION->sq[48 + f] = bEnumP;
  }
  static const uint8 backB[8] = {bEnumR, bEnumN, bEnumBL, bEnumQ, bEnumK, bEnumBD, bEnumN, bEnumR};
  for (int f = 0; f < 8; f++) POSITION->sq[56 + f] = backB[f];
  NEW_GAME = true;
  POSITION->StackHeight = 0;
  CONTROL.root.previous_depth = 1000;
  CONTROL.root.previous_fast = false;
  InitBitboards(POSITION);
  if (full) {
    // Cleared after InitBitboards, so nothing its Eval call may have stored in these tables is
    // left.
    HashClear();
    EvalHashClear();
    HistoryReset();
    ResetPositionalGain();
    PawnHashReset();
  }
}
