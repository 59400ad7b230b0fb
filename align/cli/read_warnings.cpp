/*
 * Composes the per-read warnings. The printers supply only the wording before and after the read's
 * name; warn picks the mate's record, builds the complete line in memory and writes it out. None
 * of them looks at the quiet setting, so the caller has to test it first, as prepareMates does.
 */
#include "read_warnings.h"

#include <iostream>
#include <sstream>
#include <string>

namespace {

const Read& chosen(const PatternSourcePerThread& ps, bool mate1) {
	return mate1 ? ps.bufa() : ps.bufb();
}

// head, then "mate #N of read 'NAME'" or "read 'NAME'", then tail and a
// line end, written to standard error in one operation.
void warn(const PatternSourcePerThread& ps, bool paired, bool mate1, const char* head,
          const std::string& tail) {
	const Read& rd = chosen(ps, mate1);
	std::ostringstream os;
	os << head;
	if (paired) os << "mate #" << (mate1 ? '1' : '2') << " of ";
	// The name is taken by its stored length, so no terminating null is relied on.
	os << "read '" << std::string(rd.name.buf(), rd.name.length()) << "'" << tail << "\n";
	const std::string line = os.str();
	// std::cerr flushes after each insertion, so chained output would leave in pieces that another
	// worker's text could split.
	std::cerr.write(line.data(), (std::streamsize)line.size());
	std::cerr.flush();
}

}  // namespace

void printLocalScoreMsg(const PatternSourcePerThread& ps, bool paired, bool mate1) {
	warn(ps, paired, mate1,
	     "Warning: minimum score function gave negative number in --local mode for ",
	     "; setting to 0 instead");
}

void printEEScoreMsg(const PatternSourcePerThread& ps, bool paired, bool mate1) {
	warn(ps, paired, mate1,
	     "Warning: minimum score function gave positive number in --end-to-end mode for ",
	     "; setting to 0 instead");
}

void printMmsSkipMsg(const PatternSourcePerThread& ps, bool paired, bool mate1, int seedmms) {
	// An empty unpaired read r1 with 0 seed mismatches gives "Warning: skipping read 'r1' because
	// length (0) <= # seed mismatches (0)".
	warn(ps, paired, mate1, "Warning: skipping ",
	     " because length (" + std::to_string(chosen(ps, mate1).length()) +
	         ") <= # seed mismatches (" + std::to_string(seedmms) + ")");
}

void printLenSkipMsg(const PatternSourcePerThread& ps, bool paired, bool mate1) {
	warn(ps, paired, mate1, "Warning: skipping ", " because it was < 2 characters long");
}

// maxLen is itself still accepted: prepareMates calls this only for a length strictly above it.
void printLongSkipMsg(const PatternSourcePerThread& ps, bool paired, bool mate1, size_t maxLen) {
	warn(ps, paired, mate1, "Warning: skipping ",
	     " because its length (" + std::to_string(chosen(ps, mate1).length()) + ") is above " +
	         std::to_string(maxLen) + ", the longest read the local indexes can address");
}
