#include "Tarno_glue.h"

// Tablebase access is not built yet; the option actions are accepted and do nothing.
void total_iniz() {}
void RegisterTarnoTotalBases() {}
void LoadTarnoTripleBases() {}
void TotalBaseCacheOption(uint64 mb) {}
