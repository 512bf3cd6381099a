/*
 * Defines CONTROL, the single record the root code and driver share.
 */
#include "search/search_control.h"

typeSearchControl CONTROL;
