#ifndef TOVRA_PER_READ_METRICS_H_
#define TOVRA_PER_READ_METRICS_H_

// What happened while one read or pair was aligned: its start time, the
// counters that the SAM writer prints as optional fields, two per-mate
// values, and the list of FM-index operations printed as "ZM:Z:". One record
// per worker, reset before every read; it takes no lock.

#include <sys/time.h>

#include <cstdint>

#include "elist.h"
#include "limit.h"
#include "sstring.h"

// One FM-index operation: printed "A,value" or "F,value,extra".
struct FmStringOp {
	bool aKind;
	int64_t value;
	uint64_t extra;  // F operations only
};

class FmString {
public:
	// Empties the list, keeping its memory for the next read.
	void reset() { ops.clear(); }

	// Appends the operations, joined by ';', to out. scratch must hold a
	// 64-bit decimal number and its terminator (21 characters).
	void print(SStringExpandable<char>& out, char* scratch) const;

	EList<FmStringOp> ops;
};

class PerReadMetrics {
public:
	PerReadMetrics() {
		startTime.tv_sec = 0;
		startTime.tv_usec = 0;
		reset();
	}

	// Zeroes the counters, unsets the per-mate values and empties fmOps;
	// startTime is left to the worker, which sets it after the reset.
	void reset();

	struct timeval startTime;  // printed as "XT:i:", microseconds since then
	uint64_t countZI;
	uint64_t countXD;
	uint64_t countXU;
	uint64_t countXd;
	uint64_t countXu;
	uint64_t countYR;
	uint64_t countXP1;  // "XP:B:I," values 1, 2, 3; note 5 comes before 4
	uint64_t countXP2;
	uint64_t countXP3;
	uint64_t countXP5;
	uint64_t countXP4;
	uint64_t countZF;
	uint64_t countZf;  // LF steps of the offset-resolution walk
	uint64_t countZB;
	uint64_t countZR1;
	uint64_t countZR2;
	uint64_t countZR3;
	uint64_t countYE;
	uint64_t countYL;
	uint64_t countYU;
	uint64_t countYe;
	uint64_t countYl;
	uint64_t countYu;
	int64_t mateValue1;  // MIN_I64 while unset
	int64_t mateValue2;
	FmString fmOps;
};

#endif  // TOVRA_PER_READ_METRICS_H_
