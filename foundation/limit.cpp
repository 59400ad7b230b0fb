/*
 * Defines each integer bound once for the program; the include matters, because a namespace-scope
 * const with no earlier extern declaration stays local to its file, and users elsewhere would fail
 * to link.
 */
#include "limit.h"

#include <limits>

const uint8_t MIN_U8 = 0;
const uint8_t MAX_U8 = std::numeric_limits<uint8_t>::max();
const uint16_t MIN_U16 = 0;
const uint16_t MAX_U16 = std::numeric_limits<uint16_t>::max();
const uint32_t MIN_U32 = 0;
const uint32_t MAX_U32 = std::numeric_limits<uint32_t>::max();
const uint64_t MIN_U64 = 0;
const uint64_t MAX_U64 = std::numeric_limits<uint64_t>::max();
const size_t MIN_SIZE_T = 0;
const size_t MAX_SIZE_T = std::numeric_limits<size_t>::max();
// Signed ranges are lopsided: MIN_I8 is -128 but MAX_I8 is 127, so a negated minimum does not fit
// its type.
const int MIN_I = std::numeric_limits<int>::min();
const int MAX_I = std::numeric_limits<int>::max();
const int8_t MIN_I8 = std::numeric_limits<int8_t>::min();
const int8_t MAX_I8 = std::numeric_limits<int8_t>::max();
const int16_t MIN_I16 = std::numeric_limits<int16_t>::min();
const int16_t MAX_I16 = std::numeric_limits<int16_t>::max();
const int32_t MIN_I32 = std::numeric_limits<int32_t>::min();
const int32_t MAX_I32 = std::numeric_limits<int32_t>::max();
const int64_t MIN_I64 = std::numeric_limits<int64_t>::min();
const int64_t MAX_I64 = std::numeric_limits<int64_t>::max();
