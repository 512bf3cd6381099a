// A plain board of the tests: legal moves by coordinates, random playouts and
// FEN text, written apart from the engine so that it can check the engine.
#pragma once
#include <cctype>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "position.h"

// Squares run from 0 for a1 to 63 for h8, eight to a rank, and hold FEN letters or '.' when empty.
// Castling moves and en passant captures are not generated; castling rights are only kept up to
// date for the FEN text. LegalMoves tries each generated move with Play on a copy, so the board
// itself changes only when the caller calls Play.
class PlayoutBoard {
 public:
  struct Move {
    int from, to;
    char promotion;  // 0 or the White letter of the new piece
  };

  // Reading starts on a8, square 56. Eight files later sq is 64, and the '/' takes off 16 to reach
  // 48, which is a7. The text must go on at least to the castling field; the fields after it are
  // not read, so the halfmove count starts at 0.
  explicit PlayoutBoard(const std::string& fen) {
    int sq = 56;
    size_t i = 0;
    for (; i < fen.size() && fen[i] != ' '; i++) {
      const char c = fen[i];
      if (c == '/') sq -= 16;
      else if (isdigit((unsigned char)c)) sq += c - '0';
      else board_[sq++] = c;
    }
    // i stands on the blank after the board, so the side is at i + 1 and the castling field starts
    // at i + 3.
    white_ = fen[i + 1] == 'w';
    const std::string rest = fen.substr(i + 3);
    for (char c : rest.substr(0, rest.find(' '))) castle_ |= c == 'K' ? 1 : c == 'Q' ? 2 : c == 'k' ? 4 : c == 'q' ? 8 : 0;
  }

  bool WhiteToMove() const { return white_; }
  char At(int sq) const { return board_[sq]; }

  // Mirroring turns the board over by ranks and swaps the colours of the men, the side to move and
  // the castling rights, which gives the same position for the other side. The en passant field is
  // written as "-" and the move number as 1 in either form.
  std::string Fen(bool mirrored = false) const {
    std::string out;
    for (int r = 7; r >= 0; r--) {
      int empty = 0;
      for (int f = 0; f < 8; f++) {
        char c = board_[8 * (mirrored ? 7 - r : r) + f];
        if (mirrored && c != '.') c = isupper((unsigned char)c) ? (char)tolower(c) : (char)toupper(c);
        if (c == '.') {
          empty++;
          continue;
        }
        if (empty) out += (char)('0' + empty), empty = 0;
        out += c;
      }
      if (empty) out += (char)('0' + empty);
      if (r) out += '/';
    }
    const bool w = mirrored ? !white_ : white_;
    out += w ? " w " : " b ";
    // Swaps the two White bits with the two Black ones: 6, which is Q and k, becomes 8 | 1 = 9,
    // which is K and q.
    int rights = mirrored ? ((castle_ & 3) << 2) | ((castle_ >> 2) & 3) : castle_;
    std::string c;
    if (rights & 1) c += 'K';
    if (rights & 2) c += 'Q';
    if (rights & 4) c += 'k';
    if (rights & 8) c += 'q';
    out += c.empty() ? "-" : c;
    out += " - " + std::to_string(halfmove_) + " 1";
    return out;
  }

  std::vector<Move> LegalMoves() const {
    std::vector<Move> moves;
    for (int s = 0; s < 64; s++)
      if (Own(board_[s], white_)) Generate(s, moves);
    std::vector<Move> legal;
    for (const Move& m : moves) {
      PlayoutBoard next = *this;
      next.Play(m);
      // Play has already passed the turn in next, so the colours are taken from this board: the
      // king of the side that moved must not be attacked by the other. That side needs a king on
      // the board, since King answers -1 without one.
      if (!next.Attacked(next.King(white_), !white_)) legal.push_back(m);
    }
    return legal;
  }

  // Does not test m in any way; it expects a move from LegalMoves or Generate.
  void Play(const Move& m) {
    char piece = board_[m.from];
    const bool pawn = toupper((unsigned char)piece) == 'P';
    // Has to come before the board is written, because a capture is recognised by the man still
    // standing on the target square.
    halfmove_ = (pawn || board_[m.to] != '.') ? 0 : halfmove_ + 1;
    if (m.promotion) piece = white_ ? m.promotion : (char)tolower(m.promotion);
    board_[m.to] = piece;
    board_[m.from] = '.';
    // Both squares count, since a rook taken at home loses its right just as one that moves away.
    // A rook going from a1 to a8 leaves 13 & 7 = 5, so only K and k can remain.
    castle_ &= CastleMask(m.from) & CastleMask(m.to);
    white_ = !white_;
  }

  // The engine's move word for m.
  static uint32 Word(const Move& m) {
    // promotion holds a White letter for either side, so one set of flags serves both colours.
    uint32 special = 0;
    switch (m.promotion) {
      case 'N': special = FlagPromN; break;
      case 'B': special = FlagPromB; break;
      case 'R': special = FlagPromR; break;
      case 'Q': special = FlagPromQ; break;
      default: break;
    }
    return MakeMoveWord(m.from, m.to, special);
  }

 private:
  // The test for '.' is needed because isupper is also false for it, which would make empty
  // squares Black's.
  static bool Own(char c, bool white) { return c != '.' && (isupper((unsigned char)c) != 0) == white; }
  // The mask holds the rights that survive a move touching s: 13 for a1 drops Q, 12 for e1 drops K
  // and Q, and 15 for other squares drops nothing.
  static int CastleMask(int s) { return s == 0 ? 13 : s == 4 ? 12 : s == 7 ? 14 : s == 56 ? 7 : s == 60 ? 3 : s == 63 ? 11 : 15; }
  // File and rank are tested apart so that a step cannot wrap round the edge: one file right of h1
  // gives -1 and not 8, which is a2.
  static int Target(int s, int df, int dr) {
    const int f = s % 8 + df, r = s / 8 + dr;
    return f < 0 || f > 7 || r < 0 || r > 7 ? -1 : 8 * r + f;
  }
  int King(bool white) const {
    for (int s = 0; s < 64; s++)
      if (board_[s] == (white ? 'K' : 'k')) return s;
    return -1;
  }
  // Is s attacked by the side `white`?
  bool Attacked(int s, bool white) const {
    static const int N[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    auto is = [&](int t, char c) { return t >= 0 && board_[t] == (white ? c : (char)tolower(c)); };
    for (auto& d : N)
      if (is(Target(s, d[0], d[1]), 'N')) return true;
    for (int df = -1; df <= 1; df++)
      for (int dr = -1; dr <= 1; dr++)
        if ((df || dr) && is(Target(s, df, dr), 'K')) return true;
    // Looks from s back towards the pawns: a White pawn attacking e4 stands on d3 or f3, one rank
    // lower.
    const int back = white ? -1 : 1;
    if (is(Target(s, -1, back), 'P') || is(Target(s, 1, back), 'P')) return true;
    for (int df = -1; df <= 1; df++)
      for (int dr = -1; dr <= 1; dr++) {
        if (!df && !dr) continue;
        const bool diagonal = df && dr;
        for (int t = Target(s, df, dr); t >= 0; t = Target(t, df, dr)) {
          // Only the first man met on a line can attack s, so the walk passes empty squares and
          // stops after testing that man.
          if (board_[t] == '.') continue;
          if (is(t, 'Q') || is(t, diagonal ? 'B' : 'R')) return true;
          break;
        }
      }
    return false;
  }
  void Generate(int s, std::vector<Move>& out) const {
    const char p = (char)toupper((unsigned char)board_[s]);
    // Drops squares off the board, own men and the enemy king, which is never captured here.
    auto add = [&](int to) {
      if (to >= 0 && !Own(board_[to], white_) && toupper((unsigned char)board_[to]) != 'K') out.push_back({s, to, 0});
    };
    if (p == 'P') {
      const int dir = white_ ? 1 : -1, last = white_ ? 7 : 0, start = white_ ? 1 : 6;
      auto pawnTo = [&](int to) {
        if (to / 8 == last)
          for (char q : {'Q', 'R', 'B', 'N'}) out.push_back({s, to, q});
        else
          out.push_back({s, to, 0});
      };
      const int one = Target(s, 0, dir);
      if (one >= 0 && board_[one] == '.') {
        pawnTo(one);
        const int two = Target(one, 0, dir);
        // The rank test comes first and guards the index: from the rank before promotion, two is
        // -1 and must not be read.
        if (s / 8 == start && board_[two] == '.') out.push_back({s, two, 0});
      }
      for (int df : {-1, 1}) {
        const int to = Target(s, df, dir);
        if (to >= 0 && board_[to] != '.' && !Own(board_[to], white_) && toupper((unsigned char)board_[to]) != 'K')
          pawnTo(to);
      }
      return;
    }
    if (p == 'N') {
      static const int N[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
      for (auto& d : N) add(Target(s, d[0], d[1]));
      return;
    }
    for (int df = -1; df <= 1; df++)
      for (int dr = -1; dr <= 1; dr++) {
        if (!df && !dr) continue;
        const bool diagonal = df && dr;
        // Queen and king pass this line for all eight directions; the king is then held to one
        // step by the break below.
        if ((p == 'B' && !diagonal) || (p == 'R' && diagonal)) continue;
        for (int t = Target(s, df, dr); t >= 0; t = Target(t, df, dr)) {
          add(t);
          if (board_[t] != '.' || p == 'K') break;
        }
      }
  }

  // The constructor writes only the men and skips over empty squares, so those must be '.' from
  // the start.
  char board_[64] = {'.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.',
                     '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.',
                     '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.',
                     '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.'};
  bool white_ = true;
  int castle_ = 0;
  int halfmove_ = 0;
};
