// Total and triple bases built by tarnogen in a scratch directory and loaded
// in process, as the engine's options do, for the tests of the triple probe.
#pragma once
#include <string>
#include <vector>

#include "common_tarnogen.h"

class TripleBasi {
 public:
  // Builds the total bases of totali and the triple bases of triple (each
  // with what it needs), then registers and loads them.
  TripleBasi(const std::vector<std::string>& totali, const std::vector<std::string>& triple);
  ~TripleBasi();
  Cartella dir;
  std::string caricamento;  // what loading printed
};
