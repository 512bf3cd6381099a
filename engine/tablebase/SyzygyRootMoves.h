// The root moves that keep the Syzygy tables' result under the fifty-move
// rule. As with the triple bases, the search then chooses among them only, so
// that a won ending is not played into a fifty-move draw nor a drawn one into
// a loss.
#pragma once
#include "position.h"

// When the tables cover the root P, sets CONTROL.root.keep to the moves with the
// best result (narrowed by the GUI's `gui` list, 0-terminated, or null), with
// the result's table score for the reports (SYZYGY_WIN less the root's DTZ for
// a win, 0 for a draw). False (CONTROL.root.keep untouched) when the tables do not
// answer. Controlling thread only, before the search threads start.
bool KeepSyzygyRootResult(typePOS* P, const uint32* gui);
