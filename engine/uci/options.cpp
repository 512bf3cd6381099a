#include "uci/options.h"

#include "eval/evaluation.h"
#include "eval/material_value.h"
#include "search/search_options.h"
#include "smp/thread_count.h"
#include "tablebase/Syzygy.h"
#include "tablebase/tarno_settings.h"
#include "time/time_manager.h"

volatile uint64 CPUS_SIZE = 1;
bool TITANIC_MODE = false;
sint64 BUFFER_TIME = 0;
bool USE_ALTERNATIVE_TIME = false;
bool ALLOW_INSTANT_MOVE = true;
bool UCI_PONDER = false;
sint64 UCI_BishopPairScale = 45, UCI_PawnScale = 100, UCI_KnightScale = 300, UCI_BishopScale = 310,
       UCI_RookScale = 500, UCI_QueenScale = 950;
bool VERIFY_NULL = true;
char TARNO_TRIPLE_DIR[DIR_TEXT_SIZE];
char TARNO_TOTAL_DIR[DIR_TEXT_SIZE];
bool TARNO_LOAD = false;
bool SEARCH_TARNO_BASES = true;
bool ALWAYS_ANALYZE = false;
bool SEND_CURR_MOVE = false;
int RANDOM_COUNT = 0;
int RANDOM_BITS = 1;
int MULTI_PV = 1;
int MULTI_CENTI_PAWN_PV = 65535;

void SetMaterialScaleDefaults() {
  UCI_BishopPairScale = 45;
  UCI_PawnScale = 100;
  UCI_KnightScale = 300;
  UCI_BishopScale = 310;
  UCI_RookScale = 500;
  UCI_QueenScale = 950;
}

void SetOptionDefaults() {
  TITANIC_MODE = false;
  BUFFER_TIME = 0;
  USE_ALTERNATIVE_TIME = false;
  ALLOW_INSTANT_MOVE = true;
  UCI_PONDER = false;
  VERIFY_NULL = true;
  TARNO_TRIPLE_DIR[0] = 0;
  TARNO_TOTAL_DIR[0] = 0;
  TARNO_LOAD = false;
  SEARCH_TARNO_BASES = true;
  ALWAYS_ANALYZE = false;
  SEND_CURR_MOVE = false;
  RANDOM_COUNT = 0;
  RANDOM_BITS = 1;
  MULTI_PV = 1;
  MULTI_CENTI_PAWN_PV = 65535;
  SetSyzygyDefaults();
}
