#include "uci/input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/select.h>

#include "eval/evaluation.h"
#include "eval/material_value.h"
#include "search/root_state.h"
#include "smp/SMP.h"
#include "search/search.h"
#include "search/search_options.h"
#include "smp/thread_count.h"
#include "tablebase/tarno_settings.h"
#include "time/go_command.h"
#include "time/stop_check.h"
#include "time/time_manager.h"
#include "base/output.h"
#include "hash/pawn_hash.h"
#include "uci/perft.h"
#include "board/set_position.h"
#include "tablebase/Tarno_glue.h"
#include "hash/Zobrist.h"
#include "version.h"

typePOS ROOT_POSIZIONE0;
bool INPUT_ENDED = false;
char STRING1[4096];

static const char ENGINE_NAME[] = "Velbrin-Beta";

// End of input: an idle engine ends as on `quit`. A running search, or one
// waiting for `stop`, stops as on `stop` and prints its bestmove; the next
// read then ends the program. Nobody is left to send `stop` or `ponderhit`.
static void InputEnded() {
  if (INPUT_ENDED || (!JUMP_IS_SET && !SEARCH_WAITING)) exit(0);
  INPUT_ENDED = true;
  POLL_INPUT = false;
  DO_INFINITE = DO_PONDER = false;
  HaltSearch(0);
}

void Input(typePOS* POSITION) {
  static char line[INPUT_BUFFER_SIZE];
  if (INPUT_ENDED || !fgets(line, sizeof line, stdin)) {
    InputEnded();
    return;
  }
  size_t n = strlen(line);
  if (n == sizeof line - 1 && line[n - 1] != '\n') {
    // Longer than the buffer: drop the whole line rather than act on a part of it.
    int c;
    while ((c = getchar()) != '\n' && c != EOF) {
    }
    SEND("info string input line longer than %d characters ignored\n", INPUT_BUFFER_SIZE - 1);
    if (c == EOF) InputEnded();
    return;
  }
  if (n && line[n - 1] == '\n') line[--n] = 0;
  if (n && line[n - 1] == '\r') line[--n] = 0;
  ParseInput(POSITION, line);
}

bool TryInput() {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(0, &set);
  struct timeval tv = {0, 0};
  return select(1, &set, nullptr, nullptr, &tv) > 0;
}

void SendUciInfo() {
  SEND("id name %s verzione %s\n", ENGINE_NAME, VELBRIN_VERSION);
  SEND("id author ");
  SEND("the Velbrin ");
  SEND("development ");
  SEND("team\n");
  SEND("id copyright the Velbrin development team, 2026\n");
  SEND("id dedication to everyone who still plays the long endgames out\n");
  SEND("option name Hash type spin min 1 max 65536 default 32\n");
  SEND("option name PawnsHash type spin min 1 max 1024 default 2\n");
  SEND("option name TitanicMode (Capitalist!) type check default false\n");
  SEND("option name TitanicCPUsSizings (Capitalist!) type spin min 1 max %d default 1\n", MAX_CPUS);
  SEND("option name Ponder type check default false\n");
  SEND("option name VerifyNullMove type check default true\n");
  SEND("option name AlternativeTimeUsage (beta) type check default false\n");
  SEND("option name AllowInstantMoveFromHash (ponder off only) type check default true\n");
  SEND("option name BufferTime (milliseconds) type spin min 0 max 10000 default 0\n");
  SEND("option name TarnoTripleBaseDirectory type string default <empty>\n");
  SEND("option name LoadTarnoTripleBases type button\n");
  SEND("option name TarnoTotalBaseDirectory type string default <empty>\n");
  SEND("option name RegisterTarnoTotalBases type button\n");
  SEND("option name TarnoTotalBaseCacheSize type spin min 1 max 1024 default 1\n");
  SEND("option name MultiPV type spin min 1 max 250 default 1\n");
  SEND("option name MultiCentiPawnPV type spin min 1 max 65535 default 65535\n");
  SEND("option name RandomCount type spin min 0 max 8 default 0\n");
  SEND("option name RandomBits type spin min 1 max 3 default 1\n");
  SEND("option name UCI_BishopPairScale (centipawns) type spin min 0 max 150 default 45\n");
  SEND("option name UCI_PawnScale (centipawns) type spin min 50 max 200 default 100\n");
  SEND("option name UCI_KnightScale (centipawns) type spin min 150 max 500 default 300\n");
  SEND("option name UCI_BishopScale (centipawns) type spin min 150 max 500 default 310\n");
  SEND("option name UCI_RookScale (centipawns) type spin min 300 max 700 default 500\n");
  SEND("option name UCI_QueenScale (centipawns) type spin min 500 max 1500 default 950\n");
  SEND("option name AlwaysAnalyze type check default false\n");
  SEND("option name SendCurrmove type check default false\n");
  SEND("option name GetFEN type button\n");
  SEND("uciok\n");
}

namespace {

// A `go` that arrives while a finished search waits for `stop` ends that wait
// (its bestmove goes out first) and runs after it.
char DEFERRED_GO[INPUT_BUFFER_SIZE];
bool GO_DEFERRED = false;
// A `ucinewgame` that stopped a running search: the new game starts once that
// search has printed its bestmove.
bool NEW_GAME_DEFERRED = false;

void RunGo(typePOS* POSITION, const char* I) {
  if (SEARCH_WAITING) {
    strcpy(DEFERRED_GO, I);
    GO_DEFERRED = true;
    SEARCH_WAITING = false;
    return;
  }
  static char line[INPUT_BUFFER_SIZE];
  strcpy(line, I);
  for (;;) {
    InitSearch(POSITION, line);
    if (BOARD_IS_OK) Search(POSITION);
    if (NEW_GAME_DEFERRED) {
      NEW_GAME_DEFERRED = false;
      NewGame(POSITION, true);
    }
    if (!GO_DEFERRED) return;
    GO_DEFERRED = false;
    strcpy(line, DEFERRED_GO);
  }
}

}  // namespace

void ParseInput(typePOS* POSITION, char* I) {
  if (!strcmp(I, "quit")) {
    // The other threads of a running parallel search are parked first.
    if (JUMP_IS_SET && SMP_SEARCH) velb_end_smp();
    exit(0);
  }
  if (!strcmp(I, "stop")) {
    HaltSearch(0);
    return;
  }
  if (!strcmp(I, "isready")) {
    SEND("readyok\n");
    return;
  }
  if (!strcmp(I, "ponderhit")) {
    ponderhit();
    return;
  }
  if (!strcmp(I, "ucinewgame")) {
    // During a search the halt leaves the dispatcher; the game starts after it.
    if (JUMP_IS_SET) NEW_GAME_DEFERRED = true;
    HaltSearch(0);
    NewGame(POSITION, true);
    return;
  }
  if (JUMP_IS_SET) return;
  if (!strncmp(I, "go perft", 8) && (!I[8] || I[8] == ' ')) {
    GoPerft(POSITION, I + 8);
    return;
  }
  if (!strncmp(I, "go", 2)) {
    RunGo(POSITION, I);
    return;
  }
  if (!strncmp(I, "position", 8)) {
    InitPosition(POSITION, I[8] ? I + 9 : I + 8);
    return;
  }
  if (!strncmp(I, "setoption name", 14)) {
    SetOption(POSITION, I[14] ? I + 15 : I + 14);
    return;
  }
  if (!strcmp(I, "uci")) SendUciInfo();
  if (!strcmp(I, "eval")) EvalReport(POSITION);
}

namespace {

// Option names match without regard to case, as GUIs send them in any case.
bool Prefix(const char* text, const char* name) { return !strncasecmp(text, name, strlen(name)); }

// The text after "value " in N, or nullptr when N has no "value".
const char* ValueText(const char* N) {
  const char* v = strstr(N, "value");
  if (!v) return nullptr;
  return v[5] ? v + 6 : v + 5;
}

// A base-10 number; text that does not parse reads as 0. Clamped to [lo, hi].
sint64 NumberIn(const char* v, sint64 lo, sint64 hi) {
  char* end;
  long long x = strtoll(v, &end, 10);
  if (end == v) x = 0;
  return x < lo ? lo : x > hi ? hi : x;
}

// A check value: "true" or "false" in any case; anything else keeps the setting.
void CheckValue(const char* v, bool& setting) {
  if (!strcasecmp(v, "true")) setting = true;
  if (!strcasecmp(v, "false")) setting = false;
}

const char* TrueFalse(bool b) { return b ? "true" : "false"; }

// A directory setting, echoed; true when it names a directory to read now.
// "<empty>" (what GUIs send for an empty text), "NULL" and blanks alone mean
// no directory.
bool DirectoryValue(const char* v, char* setting, const char* name) {
  bool refused = strlen(v) >= (size_t)DIR_TEXT_SIZE;
  if (refused) {
    SEND("info string %s refused: longer than %d characters\n", name, DIR_TEXT_SIZE - 1);
  } else if (!strcmp(v, "<empty>") || !strcmp(v, "NULL") || !v[strspn(v, " ")]) {
    setting[0] = 0;
  } else {
    strcpy(setting, v);
  }
  SEND("info string Optional %s %s\n", name, setting);
  return !refused && setting[0];
}

}  // namespace

void SetOption(typePOS* POSITION, char* N) {
  const char* v;
  if (Prefix(N, "Hash") || Prefix(N, "TranspositionalTabularSizing")) {
    if ((v = ValueText(N))) {
      sint64 mb = NumberIn(v, -1, 65536);
      if (mb < 1) {
        SEND("info string Hash refused: at least 1 MB\n");
      } else {
        bool failed;
        int got = InitHash((int)mb, &failed);
        if (failed) SEND("info string Hash of %d MB could not be allocated; %d MB kept\n", (int)mb, got);
        SEND("info string Optional TranspositionalTabularSizing %d\n", got);
      }
    }
  }
  if (Prefix(N, "PawnsHash") || Prefix(N, "PawnsZobrist")) {
    if ((v = ValueText(N))) {
      sint64 mb = NumberIn(v, -1, 1024);
      if (mb < 1) {
        SEND("info string PawnsHash refused: at least 1 MB\n");
      } else {
        bool failed;
        int got = InitPawnHash((int)mb, &failed);
        if (failed) SEND("info string PawnsHash of %d MB could not be allocated; %d MB kept\n", (int)mb, got);
        SEND("info string Optional PawnsZobrist %d\n", got);
      }
    }
  }
  if (Prefix(N, "TitanicCPUsSizings") && (v = ValueText(N))) {
    CPUS_SIZE = (uint64)NumberIn(v, 1, MAX_CPUS);
    SEND("info string Optional TitanicCPUsSizings (Capitalist!) %d\n", (int)CPUS_SIZE);
  }
  if (Prefix(N, "TitanicMode") && (v = ValueText(N))) CheckValue(v, TITANIC_MODE);
  if (Prefix(N, "BufferTime") && (v = ValueText(N))) {
    BUFFER_TIME = NumberIn(v, 0, 10000);
    SEND("info string Optional BufferTime %d\n", (int)BUFFER_TIME);
  }
  struct CheckRow {
    const char* name;
    bool* setting;
    const char* echo;
  };
  static const CheckRow firstChecks[] = {
      {"AlternativeTimeUsage", &USE_ALTERNATIVE_TIME, "info string Optional AlternativeTimeUsage %s\n"},
      {"AllowInstantMoveFromHash", &ALLOW_INSTANT_MOVE, "info string Optional AllowInstantMoveFromHash %s\n"},
      {"Ponder", &UCI_PONDER, "info string Optional Ponder %s\n"}};
  for (const CheckRow& row : firstChecks)
    if (Prefix(N, row.name) && (v = ValueText(N))) {
      CheckValue(v, *row.setting);
      SEND(row.echo, TrueFalse(*row.setting));
    }
  struct ScaleRow {
    const char* name;
    sint64* setting;
    sint64 lo, hi;
  };
  static const ScaleRow scales[] = {{"UCI_BishopPairScale", &UCI_BishopPairScale, 0, 150},
                                    {"UCI_PawnScale", &UCI_PawnScale, 50, 200},
                                    {"UCI_KnightScale", &UCI_KnightScale, 150, 500},
                                    {"UCI_BishopScale", &UCI_BishopScale, 150, 500},
                                    {"UCI_RookScale", &UCI_RookScale, 300, 700},
                                    {"UCI_QueenScale", &UCI_QueenScale, 500, 1500}};
  for (const ScaleRow& row : scales)
    if (Prefix(N, row.name) && (v = ValueText(N))) {
      *row.setting = NumberIn(v, row.lo, row.hi);
      InitMaterialValue();
      SEND("info string Optional %s %d\n", row.name, (int)*row.setting);
    }
  if (Prefix(N, "VerifyNullMove") && (v = ValueText(N))) {
    CheckValue(v, VERIFY_NULL);
    SEND("info string Optional VerifyNullMove %s\n", TrueFalse(VERIFY_NULL));
  }
  // GUIs set directories at start-up but press no buttons: a directory set
  // is read at once, as its button would.
  if (Prefix(N, "TarnoTripleBaseDirectory") && (v = ValueText(N)) &&
      DirectoryValue(v, TARNO_TRIPLE_DIR, "TarnoTripleBaseDirectory"))
    LoadTarnoTripleBases();
  if (Prefix(N, "LoadTarnoTripleBases")) LoadTarnoTripleBases();
  if (Prefix(N, "TarnoTotalBaseDirectory") && (v = ValueText(N)) &&
      DirectoryValue(v, TARNO_TOTAL_DIR, "TarnoTotalBaseDirectory"))
    RegisterTarnoTotalBases();
  if (Prefix(N, "RegisterTarnoTotalBases")) RegisterTarnoTotalBases();
  if (Prefix(N, "TarnoTotalBaseCacheSize") && (v = ValueText(N)))
    TotalBaseCacheOption((uint64)NumberIn(v, 1, 1024));
  static const CheckRow lastChecks[] = {
      {"AlwaysAnalyze", &ALWAYS_ANALYZE, "info string Optional AlwaysAnalyze %s\n"},
      {"SendCurrmove", &SEND_CURR_MOVE, "info string Optional SendCurrmove %s\n"}};
  for (const CheckRow& row : lastChecks)
    if (Prefix(N, row.name) && (v = ValueText(N))) {
      CheckValue(v, *row.setting);
      SEND(row.echo, TrueFalse(*row.setting));
    }
  if (Prefix(N, "GetFEN")) {
    EmitFen(POSITION, STRING1);
    SEND("info string %s\n", STRING1);
  }
  struct IntRow {
    const char* name;
    int* setting;
    int lo, hi;
  };
  static const IntRow ints[] = {{"RandomCount", &RANDOM_COUNT, 0, 8},
                                {"RandomBits", &RANDOM_BITS, 1, 3},
                                {"MultiPV", &MULTI_PV, 1, 250},
                                {"MultiCentiPawnPV", &MULTI_CENTI_PAWN_PV, 1, 65535}};
  for (const IntRow& row : ints)
    if (Prefix(N, row.name) && (v = ValueText(N))) {
      *row.setting = (int)NumberIn(v, row.lo, row.hi);
      SEND("info string Optional %s %d\n", row.name, *row.setting);
    }
}
