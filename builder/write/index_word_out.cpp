/*
 * Measures a file by seeking to both of its ends, and writes the fixed words that open the two
 * files of a global index.
 */
#include "index_word_out.h"

#include <fstream>

#include "assert_helpers.h"

int64_t fileSize(const char* name) {
	std::ifstream f(name, std::ios::binary);
	if (!f.good() || f.eof() || !f.is_open()) return 0;
	f.seekg(0, std::ios::beg);
	std::streampos beg = f.tellg();
	f.seekg(0, std::ios::end);
	std::streampos end = f.tellg();
	if (beg < 0 || end < 0) return 0;
	return (int64_t)(end - beg);
}

void writeIndexHeader(const EbwtParams<uint32_t>& eh, bool be, std::ostream& out1,
                      std::ostream& out2) {
	assert(eh.repOk());
	assert(out1.good());
	assert(out2.good());
	writeI32(out1, 1, be);
	writeI32(out2, 1, be);
	writeU32(out1, eh.len(), be);
	writeI32(out1, eh.lineRate(), be);
	writeI32(out1, 2, be);
	writeI32(out1, eh.offRate(), be);
	writeI32(out1, eh.ftabChars(), be);
	// The flags word is stored negated: a colour index of entirely reversed text has 1 + 2 + 4 = 7
	// and writes -7.
	int32_t flags = 1;
	if (eh.color()) flags |= 2;
	if (eh.entireReverse()) flags |= 4;
	writeI32(out1, -flags, be);
}
