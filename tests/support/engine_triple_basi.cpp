#include "engine_triple_basi.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "TarnoTotalBase.h"
#include "TarnoTripleBase.h"
#include "engine_setup.h"
#include "tablebase/Tarno_glue.h"
#include "base/tarno_settings.h"

TripleBasi::TripleBasi(const std::vector<std::string>& totali, const std::vector<std::string>& triple) {
  std::vector<std::string> a = {"--mem", "--recurse"};
  a.insert(a.end(), totali.begin(), totali.end());
  ProcessResult r = Tarnogen(dir.path(), a);
  EXPECT_EQ(r.status, 0) << r.out;
  a = {"--TarnoTripleBase", "--recurse"};
  a.insert(a.end(), triple.begin(), triple.end());
  r = Tarnogen(dir.path(), a);
  EXPECT_EQ(r.status, 0) << r.out;
  EngineTablesOnce();
  testing::internal::CaptureStdout();
  total_iniz();
  snprintf(TARNO_TOTAL_DIR, sizeof TARNO_TOTAL_DIR, "%s/TarnoTotalBase", dir.path().c_str());
  RegisterTarnoTotalBases();
  snprintf(TARNO_TRIPLE_DIR, sizeof TARNO_TRIPLE_DIR, "%s/TarnoTripleBase", dir.path().c_str());
  LoadTarnoTripleBases();
  caricamento = testing::internal::GetCapturedStdout();
}

TripleBasi::~TripleBasi() {
  CleanupTriple();
  TarnoTotal_svuota();
  TARNO_LOAD = false;
}
