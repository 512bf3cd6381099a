// Process-wide settings of the engine, set at start-up and through setoption.
#pragma once
#include "bits.h"

constexpr int MAX_CPUS = 4;
constexpr int DIR_TEXT_SIZE = 1024;

extern volatile uint64 CPUS_SIZE;
extern bool TITANIC_MODE;
extern sint64 BUFFER_TIME;
extern bool USE_ALTERNATIVE_TIME;
extern bool ALLOW_INSTANT_MOVE;
extern bool UCI_PONDER;
extern sint64 UCI_BishopPairScale, UCI_PawnScale, UCI_KnightScale, UCI_BishopScale, UCI_RookScale,
    UCI_QueenScale;
extern bool VERIFY_NULL;
extern char TARNO_TRIPLE_DIR[DIR_TEXT_SIZE];
extern char TARNO_TOTAL_DIR[DIR_TEXT_SIZE];
extern bool TARNO_LOAD;
extern bool SEARCH_TARNO_BASES;
extern bool ALWAYS_ANALYZE;
extern bool SEND_CURR_MOVE;
extern int RANDOM_COUNT;
extern int RANDOM_BITS;
extern int MULTI_PV;
extern int MULTI_CENTI_PAWN_PV;

// Defaults of the piece-value options.
void SetMaterialScaleDefaults();
// Defaults of the options that start-up sets after the new game.
void SetOptionDefaults();
