#ifndef TOVRA_TOKENIZE_H_
#define TOVRA_TOKENIZE_H_

// Splitting a string into pieces appended to a list of strings (an EList of
// std::string). Neither overload clears the list.

#include <cstddef>
#include <sstream>
#include <string>

#include "limit.h"

// Splits s at runs of characters from delims: runs yield no empty pieces,
// leading delimiters one empty first piece, trailing ones nothing; an empty
// or all-delimiter s yields one empty piece. Once the list holds max - 1
// entries (earlier entries included), the rest of s is the last piece.
template <typename T>
void tokenize(const std::string& s, const std::string& delims, T& ss, size_t max = MAX_SIZE_T) {
	std::string::size_type lastPos = 0;
	std::string::size_type pos = s.find_first_of(delims, lastPos);
	while (pos != std::string::npos || lastPos != std::string::npos) {
		ss.push_back(s.substr(lastPos, pos - lastPos));
		lastPos = s.find_first_not_of(delims, pos);
		pos = s.find_first_of(delims, lastPos);
		if (ss.size() == max - 1) pos = std::string::npos;
	}
}

// Splits s at every delim: adjacent delimiters give an empty piece between
// them, a trailing delimiter no piece, an empty s nothing.
template <typename T>
void tokenize(const std::string& s, char delim, T& ss) {
	std::istringstream iss(s);
	std::string item;
	while (std::getline(iss, item, delim)) {
		ss.push_back(item);
	}
}

#endif  // TOVRA_TOKENIZE_H_
