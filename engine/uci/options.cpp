#include "uci/options.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/output.h"
#include "base/words.h"
#include "board/set_position.h"
#include "eval/evaluation.h"
#include "eval/material_value.h"
#include "hash/pawn_hash.h"
#include "hash/Zobrist.h"
#include "base/settings.h"
#include "tablebase/Syzygy.h"
#include "tablebase/Tarno_glue.h"
#include "time/time_manager.h"
#include "uci/input.h"

typeSettings SETTINGS;

namespace {

// A base-10 number; text that does not parse reads as 0. Clamped to [lo, hi].
sint64 NumberIn(const char* v, sint64 lo, sint64 hi) {
  char* end;
  long long x = strtoll(v, &end, 10);
  if (end == v) x = 0;
  return x < lo ? lo : x > hi ? hi : x;
}

// The size of a hash table: at least the row's minimum, else refused; the
// table's own sizing rounds it, and a failed allocation keeps the old table.
template <int (*RESIZE)(int, bool*)> void TableSize(const UciOption& row, const char* v) {
  const sint64 mb = NumberIn(v, row.min - 1, row.max);
  if (mb < row.min) {
    SEND("info string %s refused: at least %d MB\n", row.name, (int)row.min);
    return;
  }
  bool failed;
  const int got = RESIZE((int)mb, &failed);
  if (failed) SEND("info string %s of %d MB could not be allocated; %d MB kept\n", row.name, (int)mb, got);
  SEND(row.echo, got);
}

void CacheSize(const UciOption& row, const char* v) { TotalBaseCacheOption((uint64)NumberIn(v, row.min, row.max)); }

void ReadMaterial(typePOS*) { InitMaterialValue(); }
void LoadTriple(typePOS*) { LoadTarnoTripleBases(); }
void RegisterTotal(typePOS*) { RegisterTarnoTotalBases(); }
void TripleDirectory(typePOS*) { TripleBaseDirectoryChanged(); }
void TotalDirectory(typePOS*) { TotalBaseDirectoryChanged(); }
void SyzygyLoad(typePOS*) {
  LoadSyzygy([](const char* line) { SEND("info string %s\n", line); });
}
void SyzygyLimit(typePOS*) { SyzygyProbeLimitOption(SYZYGY.probeLimit); }
void ThreadsChosen(typePOS*) { SETTINGS.titanic_mode = SETTINGS.cpus > 1; }
void SendFen(typePOS* POSITION) {
  char fen[4096];
  EmitFen(POSITION, fen);
  SEND("info string %s\n", fen);
}

using K = OptionKind;

}  // namespace

const UciOption UCI_OPTIONS[] = {
    {"Hash", "TranspositionalTabularSizing", K::SPIN, 32, 1, 65536, {},
     "info string Optional TranspositionalTabularSizing %d\n", nullptr, TableSize<InitHash>},
    {"PawnsHash", "PawnsZobrist", K::SPIN, 2, 1, 1024, {}, "info string Optional PawnsZobrist %d\n", nullptr,
     TableSize<InitPawnHash>},
    {"TitanicMode (Capitalist!)", nullptr, K::CHECK, 0, 0, 1, &SETTINGS.titanic_mode, nullptr, nullptr, nullptr},
    {"TitanicCPUsSizings (Capitalist!)", nullptr, K::SPIN, 1, 1, MAX_CPUS, &SETTINGS.cpus,
     "info string Optional TitanicCPUsSizings (Capitalist!) %d\n", nullptr, nullptr},
    // Threads N is TitanicMode on with N threads, or off for 1; whichever of
    // the thread options was set last decides.
    {"Threads", nullptr, K::SPIN, 1, 1, MAX_CPUS, &SETTINGS.cpus, "info string Optional Threads %d\n", ThreadsChosen,
     nullptr},
    {"Ponder", nullptr, K::CHECK, 0, 0, 1, &SETTINGS.ponder, "info string Optional Ponder %s\n", nullptr, nullptr},
    {"VerifyNullMove", nullptr, K::CHECK, 1, 0, 1, &SETTINGS.verify_null, "info string Optional VerifyNullMove %s\n",
     nullptr, nullptr},
    {"AlternativeTimeUsage (beta)", nullptr, K::CHECK, 0, 0, 1, &SETTINGS.alternative_time,
     "info string Optional AlternativeTimeUsage %s\n", nullptr, nullptr},
    {"AllowInstantMoveFromHash (ponder off only)", nullptr, K::CHECK, 1, 0, 1, &SETTINGS.allow_instant_move,
     "info string Optional AllowInstantMoveFromHash %s\n", nullptr, nullptr},
    {"BufferTime (milliseconds)", nullptr, K::SPIN, 0, 0, 10000, &SETTINGS.buffer_time,
     "info string Optional BufferTime %d\n", nullptr, nullptr},
    // GUIs set directories at start-up but press no buttons: a directory set
    // is read at once, as its button would, in place of the one before; none
    // unregisters what was there.
    {"TarnoTripleBaseDirectory", nullptr, K::STRING, 0, 0, 0, TextSetting{SETTINGS.triple_dir, DIR_TEXT_SIZE},
     "info string Optional TarnoTripleBaseDirectory %s\n", TripleDirectory, nullptr},
    {"LoadTarnoTripleBases", nullptr, K::BUTTON, 0, 0, 0, {}, nullptr, LoadTriple, nullptr},
    {"TarnoTotalBaseDirectory", nullptr, K::STRING, 0, 0, 0, TextSetting{SETTINGS.total_dir, DIR_TEXT_SIZE},
     "info string Optional TarnoTotalBaseDirectory %s\n", TotalDirectory, nullptr},
    {"RegisterTarnoTotalBases", nullptr, K::BUTTON, 0, 0, 0, {}, nullptr, RegisterTotal, nullptr},
    // The cache confirms its size itself.
    {"TarnoTotalBaseCacheSize", nullptr, K::SPIN, 1, 1, 1024, {}, nullptr, nullptr, CacheSize},
    {"MultiPV", nullptr, K::SPIN, 1, 1, 250, &SETTINGS.multi_pv, "info string Optional MultiPV %d\n", nullptr, nullptr},
    {"MultiCentiPawnPV", nullptr, K::SPIN, 65535, 1, 65535, &SETTINGS.multi_centi_pawn_pv,
     "info string Optional MultiCentiPawnPV %d\n", nullptr, nullptr},
    {"RandomCount", nullptr, K::SPIN, 0, 0, 8, &SETTINGS.random_count, "info string Optional RandomCount %d\n", nullptr,
     nullptr},
    {"RandomBits", nullptr, K::SPIN, 1, 1, 3, &SETTINGS.random_bits, "info string Optional RandomBits %d\n", nullptr,
     nullptr},
    {"UCI_BishopPairScale (centipawns)", nullptr, K::SPIN, 45, 0, 150, &SETTINGS.bishop_pair_scale,
     "info string Optional UCI_BishopPairScale %d\n", ReadMaterial, nullptr},
    {"UCI_PawnScale (centipawns)", nullptr, K::SPIN, 100, 50, 200, &SETTINGS.pawn_scale,
     "info string Optional UCI_PawnScale %d\n", ReadMaterial, nullptr},
    {"UCI_KnightScale (centipawns)", nullptr, K::SPIN, 300, 150, 500, &SETTINGS.knight_scale,
     "info string Optional UCI_KnightScale %d\n", ReadMaterial, nullptr},
    {"UCI_BishopScale (centipawns)", nullptr, K::SPIN, 310, 150, 500, &SETTINGS.bishop_scale,
     "info string Optional UCI_BishopScale %d\n", ReadMaterial, nullptr},
    {"UCI_RookScale (centipawns)", nullptr, K::SPIN, 500, 300, 700, &SETTINGS.rook_scale,
     "info string Optional UCI_RookScale %d\n", ReadMaterial, nullptr},
    {"UCI_QueenScale (centipawns)", nullptr, K::SPIN, 950, 500, 1500, &SETTINGS.queen_scale,
     "info string Optional UCI_QueenScale %d\n", ReadMaterial, nullptr},
    {"AlwaysAnalyze", nullptr, K::CHECK, 0, 0, 1, &SETTINGS.always_analyze, "info string Optional AlwaysAnalyze %s\n",
     nullptr, nullptr},
    {"SendCurrmove", nullptr, K::CHECK, 0, 0, 1, &SETTINGS.send_curr_move, "info string Optional SendCurrmove %s\n",
     nullptr, nullptr},
    {"GetFEN", nullptr, K::BUTTON, 0, 0, 0, {}, nullptr, SendFen, nullptr},
    // Syzygy tables: a path set is loaded at once; none unloads them.
    {"SyzygyPath", nullptr, K::STRING, 0, 0, 0, TextSetting{SYZYGY.path, DIR_TEXT_SIZE},
     "info string Optional SyzygyPath %s\n", SyzygyLoad, nullptr},
    {"SyzygyProbeDepth", nullptr, K::SPIN, 1, 1, 100, &SYZYGY.probeDepth, "info string Optional SyzygyProbeDepth %d\n",
     nullptr, nullptr},
    {"Syzygy50MoveRule", nullptr, K::CHECK, 1, 0, 1, &SYZYGY.rule50, "info string Optional Syzygy50MoveRule %s\n",
     nullptr, nullptr},
    {"SyzygyProbeLimit", nullptr, K::SPIN, 7, 0, 7, &SYZYGY.probeLimit, "info string Optional SyzygyProbeLimit %d\n",
     SyzygyLimit, nullptr},
};
const int UCI_OPTION_COUNT = sizeof UCI_OPTIONS / sizeof UCI_OPTIONS[0];

namespace {

// The name without its words in parentheses ("TitanicMode (Capitalist!)"
// without " (Capitalist!)").
std::string_view Bare(std::string_view name) {
  const size_t open = name.find(" (");
  return open == std::string_view::npos ? name : name.substr(0, open);
}

bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && !strncasecmp(a.data(), b.data(), a.size());
}

// The row that `name` (its words joined by single blanks) names: the whole
// name or its alias in any case, the words in parentheses left out or not.
const UciOption* FindOption(std::string_view name) {
  const std::string_view bare = Bare(name);
  // Words after the name are allowed only as one group in parentheses.
  if (bare.size() < name.size() && name.back() != ')') return nullptr;
  for (const UciOption& row : UCI_OPTIONS)
    if (SameNoCase(bare, Bare(row.name)) || (row.alias && SameNoCase(bare, row.alias))) return &row;
  return nullptr;
}

// The stored value of a number setting.
sint64 NumberOf(const OptionSetting& s) {
  if (auto p = std::get_if<int*>(&s)) return **p;
  if (auto p = std::get_if<sint64*>(&s)) return **p;
  if (auto p = std::get_if<volatile uint64*>(&s)) return (sint64)**p;
  return 0;
}

void StoreNumber(const OptionSetting& s, sint64 v) {
  if (auto p = std::get_if<int*>(&s)) **p = (int)v;
  if (auto p = std::get_if<sint64*>(&s)) **p = v;
  if (auto p = std::get_if<volatile uint64*>(&s)) **p = (uint64)v;
}

const char* TrueFalse(bool b) { return b ? "true" : "false"; }

// A directory text; true when it was taken (a directory, or none, to read
// now). "<empty>" (what GUIs send for an empty text), "NULL" and blanks alone
// mean none.
bool StoreText(const UciOption& row, const char* v) {
  const TextSetting t = std::get<TextSetting>(row.setting);
  const bool refused = strlen(v) >= (size_t)t.size;
  if (refused) {
    SEND("info string %s refused: longer than %d characters\n", row.name, t.size - 1);
  } else if (!strcmp(v, "<empty>") || !strcmp(v, "NULL") || !v[strspn(v, " \t")]) {
    t.text[0] = 0;
  } else {
    strcpy(t.text, v);
  }
  if (row.echo) SEND(row.echo, t.text);
  return !refused;
}

// A check value: "true" or "false" in any case; anything else keeps the
// setting (and the echo shows it unchanged).
void StoreCheck(const UciOption& row, const char* v) {
  bool& flag = *std::get<bool*>(row.setting);
  if (!strcasecmp(v, "true")) flag = true;
  if (!strcasecmp(v, "false")) flag = false;
  if (row.echo) SEND(row.echo, TrueFalse(flag));
}

void Apply(typePOS* POSITION, const UciOption& row, const char* v) {
  if (row.kind == K::BUTTON) {
    row.changed(POSITION);
    return;
  }
  // Every other kind needs a value.
  if (!v) return;
  if (row.apply) {
    row.apply(row, v);
    return;
  }
  switch (row.kind) {
    case K::CHECK:
      StoreCheck(row, v);
      break;
    case K::SPIN:
      StoreNumber(row.setting, NumberIn(v, row.min, row.max));
      if (row.changed) row.changed(POSITION);
      if (row.echo) SEND(row.echo, (int)NumberOf(row.setting));
      break;
    case K::STRING:
      if (StoreText(row, v) && row.changed) row.changed(POSITION);
      break;
    case K::BUTTON:
      break;
  }
}

void SetDefault(const UciOption& row) {
  if (row.kind == K::CHECK) *std::get<bool*>(row.setting) = row.def != 0;
  if (row.kind == K::SPIN) StoreNumber(row.setting, row.def);
  if (row.kind == K::STRING) std::get<TextSetting>(row.setting).text[0] = 0;
}

}  // namespace

void SendOptionList() {
  for (const UciOption& row : UCI_OPTIONS) switch (row.kind) {
      case K::CHECK:
        SEND("option name %s type check default %s\n", row.name, TrueFalse(row.def));
        break;
      case K::SPIN:
        SEND("option name %s type spin min %lld max %lld default %lld\n", row.name, (long long)row.min,
             (long long)row.max, (long long)row.def);
        break;
      case K::STRING:
        SEND("option name %s type string default <empty>\n", row.name);
        break;
      case K::BUTTON:
        SEND("option name %s type button\n", row.name);
        break;
    }
}

void SetOption(typePOS* POSITION, char* N) {
  const Words w(N);
  const size_t value = w.Find("value");
  const std::string name = w.Joined(0, value);
  const UciOption* row = FindOption(name);
  if (!row) {
    if (name.empty()) SEND("info string setoption without an option name ignored\n");
    else SEND("info string unknown option %s\n", name.c_str());
    return;
  }
  const std::string text(w.From(value + 1));
  Apply(POSITION, *row, value < w.size() ? text.c_str() : nullptr);
}

void SetMaterialScaleDefaults() {
  for (const UciOption& row : UCI_OPTIONS)
    if (row.changed == ReadMaterial) SetDefault(row);
}

void SetOptionDefaults() {
  // The table sizes are set by start-up itself (InitEngineTables, total_iniz),
  // the piece values before the material table is built.
  for (const UciOption& row : UCI_OPTIONS)
    if (!std::holds_alternative<std::monostate>(row.setting) && row.changed != ReadMaterial) SetDefault(row);
  SETTINGS.tarno_load = false;
  SETTINGS.search_tarno_bases = true;
  SetSyzygyDefaults();
}
