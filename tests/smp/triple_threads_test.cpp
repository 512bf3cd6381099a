// The triple-base probe from four search threads at once: it only reads the
// loaded bases and works on each thread's own position record, so the
// answers are those found alone, and the thread sanitizer sees no race.
#include <gtest/gtest.h>

#include <thread>

#include "engine_setup.h"
#include "engine_triple_basi.h"
#include "hash/thread_tables.h"
#include "eval/TarnoTripleValue.h"
#include "triple_accordo.h"

namespace {

bool Sonda(typePOS* P, int* v) { return TRIPLE_VALUE(P, v); }

// Every thread walks the same positions in its own order (thread f starts at
// the f-th of the materials) and compares each answer with the one found
// alone, which is itself checked against the total bases first.
TEST(TripleProbeThreads, FourThreadsProbeAtOnce) {
  TripleBasi basi({"Q", "R", "P"}, {"Q", "q", "R", "r", "P", "p"});
  const uint64 sinistra = FileArray[0] | FileArray[1] | FileArray[2] | FileArray[3];
  struct Lavoro {
    const char* materia;
    uint64 re;  // squares of the white king
  } lavori[] = {{"P", ~0ULL}, {"p", ~0ULL}, {"R", sinistra}, {"q", FileArray[0]}};
  constexpr int LAVORI = sizeof lavori / sizeof lavori[0];
  std::vector<sint8> attesi[LAVORI];
  TestPosition solo;
  for (int j = 0; j < LAVORI; j++) {
    const Lavoro& l = lavori[j];
    const TripleConteggio c = triple_accordo(solo.get(), triple_pezzi(l.materia), l.re, Sonda);
    EXPECT_GT(c.posizioni, 0u) << l.materia;
    EXPECT_EQ(c.mancanti + c.sconosciute + c.errori, 0u) << l.materia << " " << c.primo;
    triple_legali(solo.get(), triple_pezzi(l.materia), l.re, [&](typePOS* P) {
      int v = 9;
      Sonda(P, &v);
      attesi[j].push_back((sint8)v);
    });
  }
  constexpr int FILI = 4;
  ThreadTablesReserve(FILI);
  std::vector<TestPosition> posizioni(FILI);
  std::vector<uint64> errati(FILI, 0), visti(FILI, 0);
  std::vector<std::thread> fili;
  for (int f = 0; f < FILI; f++)
    fili.emplace_back([&, f] {
      posizioni[f]->cpu = (uint64)f;
      for (int k = 0; k < LAVORI; k++) {
        const int j = (f + k) % LAVORI;
        size_t i = 0;
        triple_legali(posizioni[f].get(), triple_pezzi(lavori[j].materia), lavori[j].re, [&](typePOS* P) {
          int v = 9;
          if (i >= attesi[j].size() || !Sonda(P, &v) || v != attesi[j][i]) errati[f]++;
          i++;
          visti[f]++;
        });
      }
    });
  for (std::thread& t : fili) t.join();
  size_t tutti = 0;
  for (const auto& a : attesi) tutti += a.size();
  for (int f = 0; f < FILI; f++) {
    EXPECT_EQ(visti[f], tutti) << "thread " << f;
    EXPECT_EQ(errati[f], 0u) << "thread " << f;
  }
}

}  // namespace
