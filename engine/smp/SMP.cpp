#include "smp/SMP.h"

// The parallel search is not built yet; the controlling thread searches alone.
void rp_init() {}
