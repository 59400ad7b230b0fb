#ifndef TOVRA_LOCAL_WINDOW_SOURCE_H_
#define TOVRA_LOCAL_WINDOW_SOURCE_H_

// Where the next window record of a hierarchical index is read from: the
// open .5/.6 files (or their mappings), the read positions in them, which a
// read advances past the record, and the window geometry of the .5 header.

#include <cstdint>

struct LocalWindowSource {
	int in5 = -1;                  // window records
	int in6 = -1;                  // their suffix-array samples
	uint8_t* mmFile5 = nullptr;    // mappings of the two files, if mapped
	uint8_t* mmFile6 = nullptr;
	uint64_t* mmPos5 = nullptr;    // read positions, advanced past the record
	uint64_t* mmPos6 = nullptr;
	bool switchEndian = false;     // the files have the other byte order
	int32_t lineRate = 0;
	int32_t offRate = 0;
	int32_t ftabChars = 0;
};

#endif  // TOVRA_LOCAL_WINDOW_SOURCE_H_
