// Fuzz target for the FEN set-up: the input, up to its first line end, is the
// text after `position fen`. A position that sets up must write a FEN that
// sets up again to the same FEN with the same key, and its move generators
// must hold for two plies (perft 2 equal from the written FEN). A FEN the
// engine refuses ends its set-up, as it ends the program.
#include <cstdint>
#include <string>

#include "engine_session.h"
#include "uci/perft.h"

namespace {

struct SetUp {
  bool ok = false;
  std::string fen;
  uint64 key = 0, nodes = 0;
};

SetUp Try(typePOS* P, const std::string& text) {
  SetUp r;
  std::string line = "fen " + text;
  fuzz_engine::Guarded([&] {
    BOARD_IS_OK = false;
    InitPosition(P, line.data());
    if (!BOARD_IS_OK) return;
    char fen[256];
    EmitFen(P, fen);
    r.fen = fen;
    r.key = P->DYN->HASH;
    r.nodes = Perft(P, 2);
    r.ok = true;
  });
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  typePOS* const P = fuzz_engine::Engine();
  if (size > 1024) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find_first_of(std::string("\n\r\0", 3)));
  // Moves after the FEN are another matter (the UCI target has them).
  if (text.find("moves") != std::string::npos) return 0;
  const SetUp first = Try(P, text);
  if (!first.ok) return 0;
  const SetUp again = Try(P, first.fen);
  if (!again.ok || again.fen != first.fen || again.key != first.key || again.nodes != first.nodes) {
    std::fprintf(stderr, "FEN %s\nwritten %s\nread back %s\n", text.c_str(), first.fen.c_str(), again.fen.c_str());
    std::abort();
  }
  return 0;
}
