// The engine's side of the tablebases: registries, option actions, root answers.
#pragma once
#include "bits.h"

void total_iniz();
void RegisterTarnoTotalBases();
void LoadTarnoTripleBases();
// TarnoTotalBaseCacheSize: resizes the total-base block cache.
void TotalBaseCacheOption(uint64 mb);
