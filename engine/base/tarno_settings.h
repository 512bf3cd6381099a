// Settings of the tablebases: their directories and whether the search may
// probe them.
#pragma once

constexpr int DIR_TEXT_SIZE = 1024;

extern char TARNO_TRIPLE_DIR[DIR_TEXT_SIZE];
extern char TARNO_TOTAL_DIR[DIR_TEXT_SIZE];
// Triple bases are loaded and probed by the evaluation.
extern bool TARNO_LOAD;
// Set by the search driver before each search; the probes only read it.
extern bool SEARCH_TARNO_BASES;
