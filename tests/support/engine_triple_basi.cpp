/*
 * Builds total bases, then triple bases, with tarnogen in a scratch directory and loads both into
 * the engine's global tables. The destructor empties those tables, so two live objects would
 * disturb each other.
 */
#include "engine_triple_basi.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "TarnoTotalBase.h"
#include "TarnoTripleBase.h"
#include "engine_setup.h"
#include "tablebase/Tarno_glue.h"
#include "base/settings.h"

TripleBasi::TripleBasi(const std::vector<std::string>& totali, const std::vector<std::string>& triple) {
  std::vector<std::string> a = {"--mem", "--recurse"};
  a.insert(a.end(), totali.begin(), totali.end());
  ProcessResult r = Tarnogen(dir.path(), a);
  // A failed run is recorded but does not stop construction; loading still follows.
  EXPECT_EQ(r.status, 0) << r.out;
  a = {"--TarnoTripleBase", "--recurse"};
  a.insert(a.end(), triple.begin(), triple.end());
  r = Tarnogen(dir.path(), a);
  EXPECT_EQ(r.status, 0) << r.out;
  EngineTablesOnce();
  // Capture starts after the engine tables are built, so caricamento holds only what the calls
  // below print.
  testing::internal::CaptureStdout();
  total_iniz();
  snprintf(SETTINGS.total_dir, sizeof SETTINGS.total_dir, "%s/TarnoTotalBase", dir.path().c_str());
  RegisterTarnoTotalBases();
  snprintf(SETTINGS.triple_dir, sizeof SETTINGS.triple_dir, "%s/TarnoTripleBase", dir.path().c_str());
  LoadTarnoTripleBases();
  caricamento = testing::internal::GetCapturedStdout();
}

TripleBasi::~TripleBasi() {
  CleanupTriple();
  TarnoTotal_svuota();
  SETTINGS.tarno_load = false;
}
