// Independent check of a finished base and its colour swap: every position
// number is compared with the values of its successors, found by a full
// legal-move generator of its own (no un-moves, no generator make/unmake).
// Threads share the work by king slices.
#pragma once
#include "bits.h"

struct EsitoVerifica {
  uint64 posizioni;  // position numbers checked
  uint64 errori;     // mismatches
};

// Checks the base nome (short or long name) and its colour swap on `fili`
// threads; prints "Verify %s: %llu positions, %llu mismatches" (after the first
// few mismatches) and returns true when nothing is wrong.
bool tarno_verifica(const char* nome, int fili);
// The same, returning the counts (both bases together).
EsitoVerifica tarno_verifica_conta(const char* nome, int fili);
