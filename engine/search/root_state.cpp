/*
 * Defines ROOT, a global root-state record that starts with its members' defaults.
 */
#include "search/root_state.h"

typeRootState ROOT;
