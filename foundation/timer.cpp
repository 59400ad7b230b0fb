#include "timer.h"

#include <iomanip>
#include <sstream>

namespace {

// Three numbers, each at least two digits, joined by ':'.
void writeHms(std::ostream& os, long long h, long long m, long long s) {
	os << std::setfill('0') << std::setw(2) << h << ":" << std::setw(2) << m << ":"
	   << std::setw(2) << s;
}

}  // namespace

void Timer::write(std::ostream& out) const {
	time_t s = elapsed();
	std::ostringstream line;
	line << msg_;
	writeHms(line, (long long)(s / 3600), (long long)((s / 60) % 60), (long long)(s % 60));
	line << std::endl;
	// One insertion, so the line is not interleaved number by number.
	out << line.str();
}

void logTime(std::ostream& out, bool newline) {
	time_t now = time(0);
	const struct tm* t = localtime(&now);
	std::ostringstream line;
	writeHms(line, t->tm_hour, t->tm_min, t->tm_sec);
	if (newline) line << std::endl;
	out << line.str();
}
