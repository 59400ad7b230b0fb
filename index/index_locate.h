#ifndef TOVRA_INDEX_LOCATE_H_
#define TOVRA_INDEX_LOCATE_H_

// Working on an index by its base name without loading it: finding it (as
// given or under ZORLEN2_INDEXES), reading its header flags and its reference
// names.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>

#include "elist.h"

// The .1.zr2 file of a base name cannot be opened.
class EbwtFileOpenException : public std::runtime_error {
public:
	explicit EbwtFileOpenException(const std::string& msg = "") : std::runtime_error(msg) {}
};

// Every file of an index, by suffix of its base name: the forward index, its
// mirror and the packed reference. The forward primary file, which readers
// look for first, comes last.
static const char* const kIndexFileSuffixes[] = {
    ".3.zr2", ".4.zr2", ".2.zr2", ".5.zr2", ".6.zr2",
    ".rev.1.zr2", ".rev.2.zr2", ".rev.5.zr2", ".rev.6.zr2", ".1.zr2"};
static const size_t kIndexFiles = sizeof(kIndexFileSuffixes) / sizeof(kIndexFileSuffixes[0]);

// The base name under which base's .1.zr2 opens: base itself, else
// $ZORLEN2_INDEXES/base. Neither: a message and throw 1.
std::string adjustEbwtBase(const std::string& cmdline, const std::string& ebwtFileBase, bool verbose);

// Flag word of the header (the negation of bits 1, 2 colour, 4 entire-reverse).
int32_t readIndexFlags(const std::string& base);
bool readEbwtColor(const std::string& base);
bool readEntireReverse(const std::string& base);

// Reference names from the end of base's .1.zr2 file; names must be empty.
void readEbwtRefnames(const std::string& base, EList<std::string>& names);
// The same on a stream positioned at the start of such a file; the stream is
// rewound to its start afterwards.
void readEbwtRefnames(std::istream& in, EList<std::string>& names);
// Both forms again, setting whole when the name block is as the builder
// writes it: every name closed by a line feed, then a zero byte that is the
// last byte of the file. A file cut short or damaged inside the names still
// gives names, only fewer or shorter ones, and whole then tells it.
void readEbwtRefnames(const std::string& base, EList<std::string>& names, bool& whole);
void readEbwtRefnames(std::istream& in, EList<std::string>& names, bool& whole);

// Refuses (a message naming base's .1.zr2 file, throw 1) names read from it
// that are not one per each of the nPat references, or not whole.
void checkRefnames(const std::string& base, uint64_t nPat, const EList<std::string>& names,
                   bool whole);

// Refuses (a message naming base's .1.zr2 file and both references, throw
// 1) names of which two are the same name in SAM records (samRefName): SAM
// output names each reference once, and a reader takes the second @SQ line
// of a name as an error.
void checkRefnamesDistinct(const std::string& base, const EList<std::string>& names);

// The number of references that the header of base's .1.zr2 file announces;
// a file too short to hold it, or a count of 0, is refused with a message
// naming the file (throw 1).
uint32_t readEbwtRefCount(const std::string& base);

// Name bytes: a line feed ends the current name, any other byte extends it.
// finishRefNames drops the empty name the last line feed leaves.
void appendRefNameBytes(EList<std::string>& names, const char* buf, size_t n);
void finishRefNames(EList<std::string>& names);

#endif
