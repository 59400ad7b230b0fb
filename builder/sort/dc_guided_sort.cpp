/*
 * Defines the one bucket array that block sorts share, so they must not run concurrently.
 */
#include "dc_guided_sort.h"

uint32_t bkts[4][BUCKET_SORT_CUTOFF];
