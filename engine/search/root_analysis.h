// One root iteration of the analysis root with a single line; with MultiPV
// above 1 it hands over to the MultiPV iteration.
#pragma once
#include "position.h"

template <Color Us> int Analysis(typePOS* POSITION, int ALPHA, int BETA, int depth);

inline int WhiteAnalysis(typePOS* p, int a, int b, int d) { return Analysis<WHITE>(p, a, b, d); }
inline int BlackAnalysis(typePOS* p, int a, int b, int d) { return Analysis<BLACK>(p, a, b, d); }

// The scout of a late root move in analysis: deep moves of an analysis first
// climb a ladder of null-window PV probes (12, 8 and 4 half-plies shallower,
// then at full depth) and get the full window only when all of them fail
// high; otherwise, or when that does not apply, the game root's scout. The
// clock's root flags are left alone. Returns alpha when the move does not
// exceed alpha.
template <Color Us> int AnalysisScout(typePOS* POSITION, int alpha, int BETA, int nd, bool check);

// Analysis reports the move being searched in deep iterations.
void AnalysisCurrmove(uint32 mv, int number, int depth);
