#ifndef TOVRA_SYSTEM_REASON_H_
#define TOVRA_SYSTEM_REASON_H_

// The system's reason for a failed call, as the tail of a message.

#include <cstring>
#include <string>

// ": " and the text of errno value err, or nothing when err is 0 (a failure
// the system gave no reason for).
inline std::string systemReason(int err) {
	return err == 0 ? std::string() : std::string(": ") + strerror(err);
}

#endif  // TOVRA_SYSTEM_REASON_H_
