/*
 * Declares shared constants whose values are not visible to including files, so they cannot serve
 * as array sizes, case labels or template arguments there.
 */
#ifndef TOVRA_LIMIT_H_
#define TOVRA_LIMIT_H_

// Extreme values of the integer types, used as sentinels and bounds.

#include <cstddef>
#include <cstdint>

extern const uint8_t MIN_U8;
extern const uint8_t MAX_U8;
extern const uint16_t MIN_U16;
extern const uint16_t MAX_U16;
extern const uint32_t MIN_U32;
extern const uint32_t MAX_U32;
extern const uint64_t MIN_U64;
extern const uint64_t MAX_U64;
// The width of size_t follows the platform, so MAX_SIZE_T need not equal MAX_U64.
extern const size_t MIN_SIZE_T;
extern const size_t MAX_SIZE_T;
extern const int MIN_I;
extern const int MAX_I;
extern const int8_t MIN_I8;
extern const int8_t MAX_I8;
extern const int16_t MIN_I16;
extern const int16_t MAX_I16;
extern const int32_t MIN_I32;
extern const int32_t MAX_I32;
extern const int64_t MIN_I64;
extern const int64_t MAX_I64;

#endif  // TOVRA_LIMIT_H_
