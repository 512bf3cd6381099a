// The engine as the UCI fuzz targets run it: set up once as at start-up,
// output to /dev/null, and every exit it takes (the engine ends on a FEN, a
// move or a `go` word it cannot use) turned back into a return to the target.
// Include in one file of a target only; link with -Wl,--wrap=exit.
#pragma once
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "search/search_control.h"
#include "board/set_position.h"
#include "uci/search_driver.h"
#include "tablebase/Tarno_glue.h"
#include "time/go_limits.h"
#include "base/line_queue.h"
#include "search/stop_check.h"
#include "uci/input.h"
#include "uci/options.h"
#include "uci/startup.h"

extern "C" [[noreturn]] void __real_exit(int status);

namespace fuzz_engine {

inline typeDYNAMIC ROOT_DYNAMIC[MAX_STACK];
inline bool GUARDED = false;
inline jmp_buf GUARD;

// Once per process: tables, options at their defaults, a 1 MB hash.
inline typePOS* Engine() {
  static typePOS* const P = [] {
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    typePOS* p = &ROOT_POSIZIONE0;
    std::memset(p, 0, sizeof *p);
    p->DYN_ROOT = p->DYN = ROOT_DYNAMIC;
    InitEngineTables();
    NewGame(p, true);
    SetOptionDefaults();
    total_iniz();
    char hash[] = "Hash value 1";
    SetOption(p, hash);
    return p;
  }();
  return P;
}

// Runs f(); true when it returned, false when the engine exited inside it.
// After an exit no search is left running and a new game starts.
template <class F>
bool Guarded(F&& f) {
  GUARDED = true;
  const bool returned = setjmp(GUARD) == 0;
  if (returned) f();
  GUARDED = false;
  if (!returned) {
    typePOS* P = Engine();
    CONTROL.jump_is_set = false;
    CONTROL.waiting = false;
    CONTROL.stop = false;
    CONTROL.go.infinite = CONTROL.go.ponder = false;
    P->DYN = P->DYN_ROOT;
    NewGame(P, true);
  }
  return returned;
}

}  // namespace fuzz_engine

extern "C" void __wrap_exit(int status) {
  if (fuzz_engine::GUARDED) longjmp(fuzz_engine::GUARD, 1);
  __real_exit(status);
}
