// The engine's settings: one record whose fields the option table fills (the
// defaults at start-up, `setoption` between searches). A running search only
// reads them, except the two tablebase flags at the end, which the tablebase
// code keeps.
#pragma once
#include "base/thread_limit.h"
#include "bits.h"

constexpr int DIR_TEXT_SIZE = 1024;

struct typeSettings {
  // The threads of the parallel search (1 to MAX_CPUS) and whether the search
  // runs in parallel at all.
  volatile uint64 cpus = 1;
  bool titanic_mode = false;
  // Time: milliseconds kept back from every clock, and the choice of manager.
  sint64 buffer_time = 0;
  bool alternative_time = false;
  // Search.
  bool allow_instant_move = true;
  bool ponder = false;  // the interface may think on the opponent's time
  bool verify_null = true;
  bool always_analyze = false;
  bool send_curr_move = false;
  int random_count = 0, random_bits = 1;
  int multi_pv = 1, multi_centi_pawn_pv = 65535;
  // The piece values (centipawns) the material table is built from.
  sint64 bishop_pair_scale = 45, pawn_scale = 100, knight_scale = 300, bishop_scale = 310, rook_scale = 500,
         queen_scale = 950;
  // The directories of the own bases.
  char triple_dir[DIR_TEXT_SIZE] = {};
  char total_dir[DIR_TEXT_SIZE] = {};
  // The triple bases are loaded and probed by the evaluation.
  bool tarno_load = false;
  // Set by the search driver before each search (and by the root's table
  // probe); the probes only read it.
  bool search_tarno_bases = true;
};

// The one settings record.
extern typeSettings SETTINGS;
