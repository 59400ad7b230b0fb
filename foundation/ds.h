#ifndef TOVRA_DS_H_
#define TOVRA_DS_H_

// The system's containers and their memory accounting.

#include "mem_tally.h"
#include "elist.h"
#include "eset.h"
#include "elist_list.h"
#include "elist_slice.h"
#include "pool.h"
#include "redblack.h"
#include "ptr_wrap.h"
#include "efactory.h"
#include "linked_elist.h"

#endif  // TOVRA_DS_H_
