#include "read_warnings.h"

#include <iostream>
#include <sstream>
#include <string>

namespace {

const Read& chosen(const PatternSourcePerThread& ps, bool mate1) {
	return mate1 ? ps.bufa() : ps.bufb();
}

std::string nameOf(const Read& rd) { return std::string(rd.name.buf(), rd.name.length()); }

// "mate #N of read 'NAME'" or "read 'NAME'".
void appendWho(std::ostringstream& os, const PatternSourcePerThread& ps, bool paired,
               bool mate1) {
	if (paired) os << "mate #" << (mate1 ? '1' : '2') << " of ";
	os << "read '" << nameOf(chosen(ps, mate1)) << "'";
}

void emit(const std::ostringstream& os) {
	const std::string line = os.str();
	std::cerr.write(line.data(), (std::streamsize)line.size());
	std::cerr.flush();
}

}  // namespace

void printLocalScoreMsg(const PatternSourcePerThread& ps, bool paired, bool mate1) {
	std::ostringstream os;
	os << "Warning: minimum score function gave negative number in --local mode for ";
	appendWho(os, ps, paired, mate1);
	os << "; setting to 0 instead\n";
	emit(os);
}

void printEEScoreMsg(const PatternSourcePerThread& ps, bool paired, bool mate1) {
	std::ostringstream os;
	os << "Warning: minimum score function gave positive number in --end-to-end mode for ";
	appendWho(os, ps, paired, mate1);
	os << "; setting to 0 instead\n";
	emit(os);
}

void printMmsSkipMsg(const PatternSourcePerThread& ps, bool paired, bool mate1, int seedmms) {
	std::ostringstream os;
	os << "Warning: skipping ";
	appendWho(os, ps, paired, mate1);
	os << " because length (" << chosen(ps, mate1).length() << ") <= # seed mismatches ("
	   << seedmms << ")\n";
	emit(os);
}

void printLenSkipMsg(const PatternSourcePerThread& ps, bool paired, bool mate1) {
	std::ostringstream os;
	os << "Warning: skipping ";
	appendWho(os, ps, paired, mate1);
	os << " because it was < 2 characters long\n";
	emit(os);
}

void printLongSkipMsg(const PatternSourcePerThread& ps, bool paired, bool mate1, size_t maxLen) {
	std::ostringstream os;
	os << "Warning: skipping ";
	appendWho(os, ps, paired, mate1);
	os << " because its length (" << chosen(ps, mate1).length() << ") is above " << maxLen
	   << ", the longest read the local indexes can address\n";
	emit(os);
}
