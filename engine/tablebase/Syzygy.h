// The Syzygy WDL/DTZ tables: loading, the WDL probe of the search and the
// DTZ ranking of the root moves. Every call into the probing library is made
// in Syzygy.cpp, which tarnogen --probe --syzygy compiles as well (it uses
// nothing of the engine but its records).
//
// Precedence with the engine's own bases: at the root Syzygy decides while
// Syzygy50MoveRule is on (the tables know the fifty-move rule, the total
// bases do not) and the total bases decide otherwise; in the search the
// triple bases answer the positions they cover (through the evaluation,
// which marks them exact) and Syzygy the others.
#pragma once
#include <mutex>

#include "position.h"
#include "base/settings.h"

// The Syzygy options. They are written by the command loop between searches
// and only read during one, like every other option setting.
struct typeSyzygySettings {
  char path[DIR_TEXT_SIZE];  // directories separated by ':'; empty: no tables
  int probeDepth;            // least remaining depth of a probe, in plies
  bool rule50;               // cursed wins and blessed losses are draws
  int probeLimit;            // most men a probe is made with (0: none)
  int men;                   // men of the probes: the loaded tables' largest within probeLimit, 0 when none
  // The loaded tables. The library is handed one private folder of links to
  // the files that passed the checks, so that a damaged file, a FIFO or a
  // file of another kind never reaches it. Written by the command loop only.
  char folder[DIR_TEXT_SIZE];  // the folder of links, empty when nothing is loaded
  int wdl, dtz;                // tables linked there
  bool exitHook;               // the folder is removed at exit
  // The library sets a table up at its first probe, without a lock of its
  // own; LoadSyzygy sets every WDL table up on its thread. When one of them
  // could not be, the search's probes take turns on probeLock instead.
  bool oneAtATime;
  std::mutex probeLock;
};
extern typeSyzygySettings SYZYGY;
void SetSyzygyDefaults();

// SyzygyPath: unloads the tables, then loads those of SYZYGY.path (each file
// checked first); `say` gets one line for each folder not found and each
// file refused, then one with what was loaded.
void LoadSyzygy(void (*say)(const char* line));
// SyzygyProbeLimit: sets the limit and the men of the probes.
void SyzygyProbeLimitOption(int limit);

// Table scores: a win at ply h scores SYZYGY_WIN - h, below every mate score
// (more than 25000) and above any evaluation.
constexpr int SYZYGY_WIN = 24000;

// The WDL probe of the node P at `depth` (half plies): true with the table
// score in *score when the node is probed. Only positions without castling
// rights, right after a capture or pawn move (the tables' fifty-move counter
// is then 0), not answered by the triple bases, within the men of the probes
// and at depth >= SyzygyProbeDepth. Thread safe; counts a tablebase hit.
bool SyzygyProbeAt(typePOS* P, int* score);
inline bool SyzygyProbe(typePOS* P, int depth, int* score) {
  if (!SYZYGY.men) return false;
  const typeDYNAMIC* D = P->DYN;
  if (D->reversible || D->oo || D->exact || depth < 2 * SYZYGY.probeDepth) return false;
  if (POPCNT(P->OccupiedBW) > SYZYGY.men) return false;
  return SyzygyProbeAt(P, score);
}

// True when Syzygy decides the root P rather than the total bases: tables
// loaded and covering P, no castling rights, Syzygy50MoveRule on.
bool SyzygyDecidesRoot(const typePOS* P);

// The DTZ ranking of the root P: each legal move (engine move words in
// moves[0..*n)) with the rank of its result under the fifty-move counter of
// P (2 win, 1 draw, 0 loss, as SYZYGY.rule50 counts them), the best rank and
// the root's DTZ. False when the tables (WDL and DTZ) do not answer the root.
// Controlling thread only, before the search threads start (the library's
// root probe is not thread safe).
bool SyzygyRootRanks(const typePOS* P, uint32* moves, int* ranks, int* n, int* best, int* dtz);

// The tables' WDL (TB_LOSS 0 .. TB_WIN 4) and DTZ of P for the side to move,
// its counter taken as 0 (*dtz -1 when no DTZ table answers). False when no
// WDL table answers. Not thread safe.
bool SyzygyWdlDtz(const typePOS* P, int* wdl, int* dtz);
