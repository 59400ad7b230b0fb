/*
 * Prints a read's FM-index operations and clears the per-read record.
 */
#include "per_read_metrics.h"

void FmString::print(SStringExpandable<char>& out, char* scratch) const {
	for (size_t i = 0; i < ops.size(); i++) {
		const FmStringOp& op = ops[i];
		// An A operation with value 5 followed by an F operation with 3 and 7 prints as
		// "A,5;F,3,7".
		if (i > 0) out.append(';');
		out.append(op.aKind ? "A," : "F,");
		itoa10<int64_t>(op.value, scratch);
		out.append(scratch);
		if (!op.aKind) {
			out.append(',');
			itoa10<uint64_t>(op.extra, scratch);
			out.append(scratch);
		}
	}
}

void PerReadMetrics::reset() {
	countZI = countXD = countXU = countXd = countXu = countYR = 0;
	countXP1 = countXP2 = countXP3 = countXP5 = countXP4 = 0;
	countZF = countZf = countZB = countZR1 = countZR2 = countZR3 = 0;
	countYE = countYL = countYU = countYe = countYl = countYu = 0;
	mateValue1 = mateValue2 = MIN_I64;
	fmOps.reset();
}
