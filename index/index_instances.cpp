// Instantiates the index classes so that every build of the layer compiles
// them, also when no other source of the layer uses them yet.
#include "hier_idx.h"

template class Ebwt<uint32_t>;
template class Ebwt<uint16_t>;
template class LocalEbwt<uint16_t, uint32_t>;
template class HierEbwt<uint32_t, uint16_t>;
