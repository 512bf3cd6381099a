// tarnogen --probe: reads positions as FEN and prints what the registered total
// bases and the loaded triple bases say about each.
#include "Tarno_sonda.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "TarnoTotalBaseScore.h"
#include "TarnoTriple_sonda.h"
#include "Tarno_build.h"
#include "Tarno_gen.h"
#include "mobility.h"
#include "tablebase/Syzygy.h"

namespace {

// Every pseudo-legal move of side Us (no castling: the probe answers no
// position with castling rights), en passant included.
template <Color Us> uint32* Tutte(typePOS* P, uint32* L) {
  using S = Side<Us>;
  const uint64 own = P->bitboard[S::OCC];
  // Squares of the own men are no targets, and neither is the enemy king's, since a king is never
  // captured.
  const uint64 bersagli = ~own & ~P->bitboard[S::theirOff + wEnumK];
  // Shared by all pieces but the pawns: for each man in b, one move to every target in the attack
  // set that attacchi gives for its square.
  auto pezzi = [&](uint64 b, auto attacchi) {
    for (; b; BitClear(b)) {
      const int s = BSF(b);
      for (uint64 t = attacchi(s) & bersagli; t; BitClear(t)) *L++ = MakeMoveWord(s, BSF(t));
    }
  };
  pezzi(P->bitboard[S::N], [](int s) { return AttN[s]; });
  pezzi(Bishops<Us>(P), [P](int s) { return AttB(P, s); });
  pezzi(P->bitboard[S::R], [P](int s) { return AttR(P, s); });
  pezzi(P->bitboard[S::Q], [P](int s) { return AttQ(P, s); });
  pezzi(P->bitboard[S::K], [](int s) { return AttK[s]; });
  const uint64 nemici = P->bitboard[S::theirOff] & bersagli;
  // A pawn arriving on the last rank gives four moves, one per promotion piece; elsewhere it gives
  // one. Ranks count from 0 as the moving side sees them, so 7 is the last.
  auto pedone = [&](int da, int a) {
    if (RANK_OF(a) == S::relRank(7))
      for (uint32 f : {FlagPromQ, FlagPromR, FlagPromB, FlagPromN}) *L++ = MakeMoveWord(da, a, f);
    else
      *L++ = MakeMoveWord(da, a);
  };
  for (uint64 b = P->bitboard[S::P]; b; BitClear(b)) {
    const int s = BSF(b), a = s + S::push;
    if (!(P->OccupiedBW & SqSet[a])) {
      pedone(s, a);
      // Nested in the test of the first square, because a double step needs both squares empty. It
      // starts from relative rank 1, the pawns' home rank.
      if (RANK_OF(s) == S::relRank(1) && !(P->OccupiedBW & SqSet[a + S::push])) *L++ = MakeMoveWord(s, a + S::push);
    }
    // The square ahead is a, so a - 1 and a + 1 are the capture squares. The file tests keep a
    // pawn on the edge from capturing round the board on the opposite side.
    if (FILE_OF(s) > 0 && (nemici & SqSet[a - 1])) pedone(s, a - 1);
    if (FILE_OF(s) < 7 && (nemici & SqSet[a + 1])) pedone(s, a + 1);
  }
  return L;
}

// En-passant captures of the side to move.
uint32* EnPassant(typePOS* P, uint32* L) {
  const int e = P->DYN->ep;
  // Zero means no en-passant square; square 0 is a corner and can never be one.
  if (!e) return L;
  const int pedone = P->wtm ? wEnumP : bEnumP;
  // The two squares a capturing pawn can come from, first the one on the higher file. With White
  // to move and e = 43 (d6) they are 36 (e5) and 34 (c5).
  const int da[2] = {P->wtm ? e - 7 : e + 9, P->wtm ? e - 9 : e + 7};
  // Tested before the board is read: an en-passant square on the h file has no neighbour on a
  // higher file, one on the a file none on a lower.
  const bool ok[2] = {FILE_OF(e) != 7, FILE_OF(e) != 0};
  for (int i = 0; i < 2; i++)
    if (ok[i] && P->sq[da[i]] == pedone) *L++ = MakeMoveWord(da[i], e, FlagEP);
  return L;
}

// The generator's moves for the triple-base probe.
struct MosseGeneratore {
  static void Make(typePOS* P, uint32 m) { ::Make(P, m); }
  static void Undo(typePOS* P, uint32 m) { ::Undo(P, m); }
  static int Catture(typePOS* P, uint32* L) {
    uint32* fine = GenCapturesTotal(P, L, ~0ULL);
    // EnPassant goes on writing where the captures ended, so the difference from L counts both
    // kinds.
    return (int)(EnPassant(P, fine) - L);
  }
  // The list is not narrowed to moves that answer a check: it holds the pseudo-legal moves of the
  // side to move, so legality is still to be tested by whoever uses it.
  static int Evasioni(typePOS* P, uint32* L) {
    uint32* fine = P->wtm ? Tutte<WHITE>(P, L) : Tutte<BLACK>(P, L);
    return (int)(EnPassant(P, fine) - L);
  }
};

int Codice(char c) {
  switch (c) {
    case 'P': return wEnumP;
    case 'N': return wEnumN;
    // Both bishop letters give the code for light squares here; leggi_fen adds 1 when the square
    // is dark.
    case 'B': return wEnumBL;
    case 'R': return wEnumR;
    case 'Q': return wEnumQ;
    case 'K': return wEnumK;
    case 'p': return bEnumP;
    case 'n': return bEnumN;
    case 'b': return bEnumBL;
    case 'r': return bEnumR;
    case 'q': return bEnumQ;
    case 'k': return bEnumK;
    default: return -1;
  }
}

// Returns false so that a caller can set the reason and leave in one statement.
bool Errore(std::string* motivo, const char* testo) {
  *motivo = testo;
  return false;
}

}  // namespace

// Fills P and the record at P->DYN, which must already exist, from the first four fields; further
// fields are ignored. A missing castling or en-passant field counts as a dash. After a false
// return P is only partly set up and must not be used.
bool leggi_fen(const char* fen, typePOS* P, std::string* motivo) {
  std::istringstream in(fen);
  std::string campo[4];
  for (std::string& c : campo) in >> c;
  if (campo[1].empty()) return Errore(motivo, "a FEN needs the placement and the side to move");
  typeDYNAMIC* D = P->DYN;
  std::memset(P->sq, 0, sizeof(P->sq));
  std::memset(P->bitboard, 0, sizeof(P->bitboard));
  P->OccupiedBW = P->OccupiedL90 = P->OccupiedL45 = P->OccupiedR45 = 0;
  std::memset(D, 0, sizeof(*D));
  // A FEN starts at a8, so rank runs down from 7 and the first square is 56. The two entries of re
  // count the white and the black kings.
  int rank = 7, file = 0, re[2] = {0, 0};
  for (char c : campo[0]) {
    if (c == '/') {
      // The last slash allowed leads to rank 0; one more would take rank below the board.
      if (file != 8 || rank == 0) return Errore(motivo, "a rank of the placement does not have 8 squares");
      rank--;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) return Errore(motivo, "a rank of the placement has more than 8 squares");
    } else {
      int piece = Codice(c);
      if (piece < 0) return Errore(motivo, "unknown character in the placement");
      // Tested before the square is worked out, so a ninth man cannot spill into the next rank.
      if (file > 7) return Errore(motivo, "a rank of the placement has more than 8 squares");
      const int s = rank * 8 + file++;
      // The low three bits of a code are the kind of man and bit 8 marks Black, so one test serves
      // both colours.
      if ((piece & 7) == wEnumP && (rank == 0 || rank == 7)) return Errore(motivo, "a pawn on the first or last rank");
      // Must come before the code is stored, since the board and the bitboards both use the final
      // one.
      if ((piece & 7) == wEnumBL && (DARK & SqSet[s])) piece++;
      if ((piece & 7) == wEnumK) {
        re[piece >> 3]++;
        (piece == wEnumK ? P->wKsq : P->bKsq) = (uint8)s;
      }
      P->sq[s] = (uint8)piece;
      P->bitboard[piece] |= SqSet[s];
      // Entries 0 and 8 gather all the men of White and of Black.
      P->bitboard[piece & 8] |= SqSet[s];
      OccupancySet(P, s);
    }
  }
  if (rank != 0 || file != 8) return Errore(motivo, "the placement does not have 8 ranks of 8 squares");
  if (re[0] != 1 || re[1] != 1) return Errore(motivo, "each side needs exactly one king");
  if (campo[1] != "w" && campo[1] != "b") return Errore(motivo, "the side to move is neither w nor b");
  P->wtm = campo[1] == "w";
  if (!campo[2].empty() && campo[2] != "-") {
    const struct {
      char c;
      int bit, re, torre, pezzo;
    } diritti[4] = {{'K', WhiteOO, E1, H1, wEnumR},
                    {'Q', WhiteOOO, E1, A1, wEnumR},
                    {'k', BlackOO, E8, H8, bEnumR},
                    {'q', BlackOOO, E8, A8, bEnumR}};
    for (char c : campo[2]) {
      bool trovato = false;
      for (const auto& d : diritti) {
        if (c != d.c) continue;
        trovato = true;
        if (D->oo & d.bit) return Errore(motivo, "a castling right is given twice");
        // The colour bit of the rook's code plus the white king's code gives the king of the same
        // side.
        if (P->sq[d.re] != (d.pezzo & 8) + wEnumK || P->sq[d.torre] != d.pezzo)
          return Errore(motivo, "a castling right without its king and rook in place");
        D->oo |= (uint8)d.bit;
      }
      if (!trovato) return Errore(motivo, "the castling rights are neither - nor letters of KQkq");
    }
  }
  if (!campo[3].empty() && campo[3] != "-") {
    const std::string& e = campo[3];
    if (e.size() != 2 || e[0] < 'a' || e[0] > 'h' || (e[1] != '3' && e[1] != '6'))
      return Errore(motivo, "the en-passant square is not a square of the third or sixth rank");
    const int s = (e[1] - '1') * 8 + (e[0] - 'a');
    // Example with White to move and e6 (44): su is 8, so 52 (e7) must be empty, as must e6
    // itself, and 36 (e5) must hold a black pawn.
    const int su = P->wtm ? 8 : -8;  // towards the side that made the double step
    if ((P->wtm ? e[1] != '6' : e[1] != '3') || P->sq[s] || P->sq[s + su] ||
        P->sq[s - su] != (P->wtm ? bEnumP : wEnumP))
      return Errore(motivo, "no pawn can just have passed the en-passant square");
    // Kept only when a pawn can take: otherwise nothing differs.
    const int pedone = P->wtm ? wEnumP : bEnumP;
    const int accanto = s - su;
    // The capturing pawn stands beside the one that just moved, so the neighbours of that square
    // are looked at, with the board edges left out.
    if ((FILE_OF(accanto) > 0 && P->sq[accanto - 1] == pedone) || (FILE_OF(accanto) < 7 && P->sq[accanto + 1] == pedone))
      D->ep = (uint8)s;
  }
  // Needs the king squares and the occupancy set above. Such a position cannot arise, since the
  // side to move could take the king.
  if (P->wtm ? Attacca<WHITE>(P, P->bKsq) : Attacca<BLACK>(P, P->wKsq))
    return Errore(motivo, "the side not to move is in check");
  Mobility(P);
  return true;
}

bool triple_valore(typePOS* P, int* v) { return TripleSonda<MosseGeneratore>(P, v); }

// What the Syzygy tables say: result for the side to move and DTZ.
std::string syzygy_parte(const typePOS* P) {
  int wdl, dtz;
  // The tables' answer indexes the five names, so wdl runs from 0 (loss) to 4 (win). A negative
  // dtz leaves the distance out of the text.
  if (!SyzygyWdlDtz(P, &wdl, &dtz)) return "not in the Syzygy tables";
  static const char* const nomi[5] = {"loss", "blessed loss", "draw", "cursed win", "win"};
  std::string t = std::string("syzygy ") + nomi[wdl];
  if (dtz >= 0) t += ", dtz " + std::to_string(dtz);
  return t;
}

bool riga_sonda(const char* fen, std::string* riga) {
  // Position and state stack are made anew and zeroed for each FEN, so nothing carries over from
  // the line before, and both are freed on every return.
  std::unique_ptr<typeDYNAMIC[]> pila(new typeDYNAMIC[MAX_STACK]());
  std::unique_ptr<typePOS> pos(new typePOS());
  typePOS* P = pos.get();
  P->DYN = P->DYN_ROOT = pila.get();
  std::string motivo;
  *riga = fen;
  if (!leggi_fen(fen, P, &motivo)) {
    *riga += ": bad FEN: " + motivo;
    return false;
  }
  std::string parti;
  int v;
  // The total bases know nothing of castling.
  if (!P->DYN->oo && TarnoTotalBaseScore(P, &v)) {
    char t[64];
    // Value 1 is a win, 2 a draw, and a loss is stored as its distance plus 3: 3 prints as loss in
    // 0, 15 as loss in 12.
    if (v == 1)
      std::snprintf(t, sizeof(t), "total 1 (win)");
    else if (v == 2)
      std::snprintf(t, sizeof(t), "total 2 (draw)");
    else
      std::snprintf(t, sizeof(t), "total %d (loss in %d)", v, v - 3);
    parti = t;
  }
  Mobility(P);
  int t;
  if (triple_valore(P, &t)) {
    if (!parti.empty()) parti += ", ";
    parti += t > 0 ? "triple win" : t == 0 ? "triple draw" : "triple loss";
  }
  // Speaks for the total and triple bases alone; the Syzygy answer is added after a semicolon even
  // when neither of them knows the position.
  std::string proprie = parti.empty() ? std::string("not in a base") : parti;
  if (SYZYGY.men) proprie += "; " + syzygy_parte(P);
  *riga += ": " + proprie;
  return true;
}

// All arguments are read before anything is loaded, so an option counts wherever it stands. Each
// FEN must be a single argument, and whatever is not a known option is taken as one: a mistyped
// option comes back as a bad FEN.
int tarnogen_sonda(int n, char** A) {
  bool LOAD = true, LOAD_DIR[7] = {true, true, true, true, true, true, true}, TRIPLE = true;
  std::vector<const char*> fens;
  for (int i = 1; i < n; i++) {
    const char* a = A[i];
    if (!std::strcmp(a, "--probe")) continue;
    if (!std::strcmp(a, "--syzygy")) {
      if (i + 1 >= n) {
        std::printf("--syzygy needs a folder\n");
        return 1;
      }
      std::snprintf(SYZYGY.path, sizeof SYZYGY.path, "%s", A[++i]);
      continue;
    }
    // The bare option switches off LOAD, while a digit from 3 to 6 clears one entry: --noload5
    // sets LOAD_DIR[5] to false.
    if (!std::strcmp(a, "--noload")) LOAD = false;
    else if (!std::strcmp(a, "--noload-triple")) TRIPLE = false;
    else if (!std::strncmp(a, "--noload", 8) && a[8] >= '3' && a[8] <= '6' && !a[9]) LOAD_DIR[a[8] - '0'] = false;
    else fens.push_back(a);
  }
  if (fens.empty()) {
    std::printf("--probe needs at least one FEN\n");
    return 1;
  }
  carica_basi(LOAD, LOAD_DIR, TRIPLE);
  if (SYZYGY.path[0]) {
    LoadSyzygy([](const char* line) { std::printf("%s\n", line); });
  }
  int esito = 0;
  for (const char* f : fens) {
    std::string riga;
    // A bad FEN makes the exit status 1, but its line is printed and the FENs after it are still
    // answered.
    if (!riga_sonda(f, &riga)) esito = 1;
    std::printf("%s\n", riga.c_str());
  }
  std::fflush(stdout);
  return esito;
}
