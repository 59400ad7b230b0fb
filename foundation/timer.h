#ifndef TOVRA_TIMER_H_
#define TOVRA_TIMER_H_

// A scope stopwatch that, when verbose, writes its message and the elapsed
// time as hh:mm:ss when destroyed; and a writer of the local time of day.

#include <ctime>
#include <ostream>

class Timer {
public:
	Timer(std::ostream& out, const char* msg, bool verbose)
	    : start_(time(0)), out_(out), msg_(msg), verbose_(verbose) {}

	~Timer() {
		if (verbose_) write(out_);
	}

	Timer(const Timer&) = delete;
	Timer& operator=(const Timer&) = delete;

	// Writes the message, then hours:minutes:seconds, as one line.
	void write(std::ostream& out) const;

	// Whole seconds since the timer was built.
	time_t elapsed() const { return time(0) - start_; }

protected:
	time_t start_;
	std::ostream& out_;
	const char* msg_;  // not copied: must outlive the timer
	bool verbose_;
};

// Writes the current local time as hh:mm:ss, with a line end if asked.
// Uses localtime: call it only while no other thread does.
void logTime(std::ostream& out, bool newline);

#endif  // TOVRA_TIMER_H_
