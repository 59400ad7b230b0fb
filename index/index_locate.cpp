/*
 * Finds an index by its base name and reads the front and the tail of its .1.zr2 file without
 * loading the arrays between. Each read by base name starts in openPrimary, which leaves the
 * stream at its start, and goes on to readHeaderWords, which settles the byte order for every
 * later word. The flag queries stop there; the name reader derives the array sizes from the header
 * and skips over the arrays to the names. Refusals print a message and throw 1, while a primary
 * file that does not open raises EbwtFileOpenException.
 */
#include "index_locate.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "ebwt_params.h"
#include "index_words.h"
#include "ref_names.h"

// Tests only that the file opens for reading; its content is not looked at, so a damaged index is
// still located.
static bool canOpen(const std::string& path) {
	FILE* f = fopen(path.c_str(), "rb");
	if (f == nullptr) return false;
	fclose(f);
	return true;
}

std::string adjustEbwtBase(const std::string& /*cmdline*/, const std::string& ebwtFileBase, bool verbose) {
	std::string str = ebwtFileBase;
	if (verbose) std::cout << "Trying " << str << std::endl;
	if (canOpen(str + ".1.zr2")) return str;
	if (verbose) std::cout << "  didn't work" << std::endl;
	// Tried only after the name as given fails. The directory goes before the whole base name:
	// with /idx, a base of a/b becomes /idx/a/b.
	const char* dir = getenv("ZORLEN2_INDEXES");
	if (dir != nullptr) {
		str = std::string(dir) + "/" + ebwtFileBase;
		if (verbose) std::cout << "Trying " << str << std::endl;
		if (canOpen(str + ".1.zr2")) {
			if (verbose) std::cout << "  worked" << std::endl;
			return str;
		}
		if (verbose) std::cout << "  didn't work" << std::endl;
	}
	std::cerr << "Could not locate a Zorlen index corresponding to basename \"" << ebwtFileBase << "\""
	          << std::endl;
	throw 1;
}

// The header words up to the flag word; swap is set when the file has the
// other byte order.
struct HeaderWords {
	uint32_t len;
	int32_t lineRate, unused, offRate, ftabChars, flags;
};

// Takes 28 bytes from the stream and leaves it at the reference count. The first word is read
// unswapped: a stored 1 appears as 0x01000000 when the file has the other byte order, and any
// other value is refused.
static HeaderWords readHeaderWords(std::istream& in, bool& swap) {
	const uint32_t one = readU32(in, false);
	if (one == 1) {
		swap = false;
	} else if (one == 0x01000000u) {
		swap = true;
	} else {
		std::cerr << "Error: not an index file of this system (first word " << one << ")" << std::endl;
		throw 1;
	}
	HeaderWords h;
	h.len = readU32(in, swap);
	h.lineRate = readI32(in, swap);
	h.unused = readI32(in, swap);
	h.offRate = readI32(in, swap);
	h.ftabChars = readI32(in, swap);
	h.flags = readI32(in, swap);
	return h;
}

static void openPrimary(std::ifstream& in, const std::string& base) {
	in.open((base + ".1.zr2").c_str(), std::ios_base::in | std::ios::binary);
	if (!in.is_open()) throw EbwtFileOpenException("Cannot open file " + base);
	// The seven header words, or the file is refused by its name.
	in.seekg(0, std::ios_base::end);
	const int64_t size = (int64_t)in.tellg();
	in.seekg(0, std::ios_base::beg);
	// Seven words of four bytes make 28. The check lets callers read the whole header, but nothing
	// after it, without a size test of their own.
	if (size < 28) {
		std::cerr << "Error: index file " << base << ".1.zr2 is damaged: shorter than its header"
		          << std::endl;
		throw 1;
	}
}

int32_t readIndexFlags(const std::string& base) {
	std::ifstream in;
	openPrimary(in, base);
	bool swap = false;
	return readHeaderWords(in, swap).flags;
}

bool readEbwtColor(const std::string& base) {
	const int32_t flags = readIndexFlags(base);
	// The word is stored negated, so -3 gives 3, which has bit 2 set: colour. A word of zero or
	// above counts as having no flags.
	return flags < 0 && (((-flags) & 2) != 0);
}

bool readEntireReverse(const std::string& base) {
	const int32_t flags = readIndexFlags(base);
	return flags < 0 && (((-flags) & 4) != 0);
}

// The unfinished name stays in the list between calls, so a name may be split across buffers: "ch"
// and then "r1\n" give "chr1" and a new empty entry.
void appendRefNameBytes(EList<std::string>& names, const char* buf, size_t n) {
	// The list's last entry is the name being read.
	if (n > 0 && names.empty()) {
		names.expand();
		names.back().clear();
	}
	for (size_t i = 0; i < n; i++) {
		if (buf[i] == '\n') {
			names.expand();
			names.back().clear();
		} else {
			names.back().push_back(buf[i]);
		}
	}
}

void finishRefNames(EList<std::string>& names) {
	// Drops one entry at most. A last name without its line feed is not empty and stays, as do
	// empty names further up.
	if (!names.empty() && names.back().empty()) names.pop_back();
}

void readEbwtRefnames(std::istream& in, EList<std::string>& names, bool& whole) {
	assert(names.empty());
	whole = false;
	in.seekg(0, std::ios_base::end);
	const int64_t fileSize = (int64_t)in.tellg();
	in.seekg(0, std::ios_base::beg);
	bool swap = false;
	const HeaderWords h = readHeaderWords(in, swap);
	const bool color = h.flags < 0 && (((-h.flags) & 2) != 0);
	const bool entireRev = h.flags < 0 && (((-h.flags) & 4) != 0);
	// The header does not store the array lengths; they are derived here from its words and give
	// the distances to skip below.
	EbwtParams<uint32_t> eh(h.len, h.lineRate, h.offRate, h.ftabChars, color, entireRev);
	// Skips that run past the end leave the names read so far (none).
	int64_t pos = 28;
	// Once set, it stays set: later skips do nothing and word() gives 0, so a damaged count cannot
	// move the stream beyond the file.
	bool past = false;
	auto skip = [&](int64_t bytes) {
		if (past || pos + bytes > fileSize) {
			past = true;
			return;
		}
		in.seekg(bytes, std::ios_base::cur);
		pos += bytes;
	};
	auto word = [&]() -> uint32_t {
		if (past || pos + 4 > fileSize) {
			past = true;
			return 0;
		}
		pos += 4;
		return readU32(in, swap);
	};
	const uint32_t nPat = word();
	// One word per reference length; below, three words per fragment. The 64-bit product keeps a
	// large count from wrapping to a short skip.
	skip((int64_t)nPat * 4);
	const uint32_t nFrag = word();
	skip((int64_t)nFrag * 12);
	skip((int64_t)eh._ebwtTotLen);
	word();  // zOff
	skip(20);
	skip((int64_t)eh._ftabLen * 4);
	skip((int64_t)eh._eftabLen * 4);
	if (!past) {
		char buf[4096];
		bool done = false;
		// The byte before the one at pos, the name block's start excluded.
		char prev = '\0';
		bool any = false;
		while (!done && in.good()) {
			in.read(buf, sizeof(buf));
			// The last read usually falls short and fails the stream, but gcount still tells how
			// many bytes arrived, and these are processed before the loop ends.
			size_t got = (size_t)in.gcount();
			if (got == 0) break;
			for (size_t i = 0; i < got; i++) {
				if (buf[i] == '\0') {
					done = true;
					// pos is the file offset of buf[0]. With "a\nb\n" and the zero byte starting
					// at 1000 in a file of 1005 bytes, i is 4 and 1000 + 4 + 1 matches. prev
					// outlives the buffer, so a line feed ending the previous one counts.
					whole = any && prev == '\n' && pos + (int64_t)i + 1 == fileSize;
					got = i;
					break;
				}
				prev = buf[i];
				any = true;
			}
			pos += (int64_t)got;
			appendRefNameBytes(names, buf, got);
		}
		finishRefNames(names);
	}
	// Reading up to the end can leave the fail bit set, and seekg does nothing until it is
	// cleared.
	in.clear();
	in.seekg(0, std::ios_base::beg);
}

void readEbwtRefnames(std::istream& in, EList<std::string>& names) {
	bool whole = false;
	readEbwtRefnames(in, names, whole);
}

void readEbwtRefnames(const std::string& base, EList<std::string>& names, bool& whole) {
	std::ifstream in;
	openPrimary(in, base);
	try {
		readEbwtRefnames(in, names, whole);
	} catch (int) {
		// The stream reader does not know the file, so its name is added here before the same
		// exception goes on. openPrimary stays outside the try because its own errors name the
		// base.
		std::cerr << "Error: index file " << base << ".1.zr2 is damaged" << std::endl;
		throw;
	}
	in.close();
}

void readEbwtRefnames(const std::string& base, EList<std::string>& names) {
	bool whole = false;
	readEbwtRefnames(base, names, whole);
}

void checkRefnames(const std::string& base, uint64_t nPat, const EList<std::string>& names,
                   bool whole) {
	// A cut inside the last name keeps the count right and shows only in whole, so both tests are
	// needed.
	if (names.size() != nPat) {
		std::cerr << "Error: the index " << base << ".1.zr2 has " << nPat << " references but "
		          << names.size() << " reference names" << std::endl;
		throw 1;
	}
	if (!whole) {
		std::cerr << "Error: index file " << base
		          << ".1.zr2 is damaged: its reference names do not end as written (each name "
		             "and a line feed, then a zero byte at the end of the file)"
		          << std::endl;
		throw 1;
	}
}

void checkRefnamesDistinct(const std::string& base, const EList<std::string>& names) {
	size_t a = 0, b = 0;
	if (!findSameSamRefNames(names, a, b)) return;
	// a and b are list positions from 0; the message counts references from 1.
	std::cerr << "Error: the index " << base << ".1.zr2 gives references " << (a + 1) << " (\""
	          << names[a] << "\") and " << (b + 1) << " (\"" << names[b]
	          << "\") the same name \"" << samRefName(names[a])
	          << "\" in SAM records, which end a name at its first white space; rebuild the "
	             "index with a name of its own for each sequence"
	          << std::endl;
	throw 1;
}

uint32_t readEbwtRefCount(const std::string& base) {
	std::ifstream in;
	openPrimary(in, base);
	in.seekg(0, std::ios_base::end);
	const int64_t fileSize = (int64_t)in.tellg();
	in.seekg(0, std::ios_base::beg);
	// The count follows the header's seven words.
	if (fileSize < 32) {
		std::cerr << "Error: index file " << base << ".1.zr2 is truncated" << std::endl;
		throw 1;
	}
	bool swap = false;
	// Called for its effects: it sets swap and moves the stream to the count.
	readHeaderWords(in, swap);
	const uint32_t nPat = readU32(in, swap);
	// The builder refuses input without a base, so every index has a reference.
	if (nPat == 0) {
		std::cerr << "Error: index file " << base << ".1.zr2 is damaged: it holds no reference" << std::endl;
		throw 1;
	}
	return nPat;
}
