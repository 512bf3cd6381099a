// Thread pools, locks and split points of the parallel search.
#pragma once

void rp_init();
