#ifndef TOVRA_PAT_FILE_H_
#define TOVRA_PAT_FILE_H_

// The base of every read source that reads files: the file list, one
// buffered reader over the current file, skipping of files that cannot be
// opened, and the lock held while one record is parsed and numbered.

#include <cctype>
#include <string>

#include "alphabet.h"
#include "ds.h"
#include "filebuf.h"
#include "pat.h"

class BufferedFilePatternSource : public PatternSource {
public:
	// Opens the first openable file at once.
	BufferedFilePatternSource(const EList<std::string>& infiles, const PatternParams& p);
	~BufferedFilePatternSource() override;

	bool nextReadImpl(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) override;
	bool nextReadPairImpl(Read& ra, Read& rb, uint64_t& rdid, uint64_t& endid,
	                      bool& success, bool& done, bool& paired) override;
	void reset() override;

protected:
	// Parses the next record of the current file, lock held. Delivers with
	// success; success false and done true at the end of the file.
	virtual bool read(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) = 0;
	// Formats whose records hold one read refuse pair records.
	virtual bool readPair(Read& ra, Read& rb, uint64_t& rdid, uint64_t& endid,
	                      bool& success, bool& done, bool& paired);
	// Class name used in the refusal of readPair.
	virtual const char* sourceName() const = 0;
	// Arms per-file state after the next file has been opened.
	virtual void resetForNextFile() {}

	// Name of the file being read.
	const std::string& curFile() const { return infiles_[filecur_ == 0 ? 0 : filecur_ - 1]; }
	// Ends the run over a record that cannot be parsed, naming the file and
	// the record's number in it (from 1).
	[[noreturn]] void malformedRecord() const;

	// Hands out the next id.
	void nextId(uint64_t& rdid, uint64_t& endid) { rdid = endid = readCnt_++; }

	EList<std::string> infiles_;
	EList<bool> errs_;
	size_t filecur_;
	FileBuf fb_;
	uint64_t fileFirstCnt_;  // readCnt_ when the current file was opened

private:
	// Opens infiles_[filecur_] or the next openable file after it; ends the
	// process when none is left.
	void open();
	// Calls parse until it delivers or the last file ends, moving to the
	// next file at the end of each; holds the source's lock throughout.
	template <typename F>
	bool nextRecord(F parse, bool& success, bool& done);

	bool exhausted_;  // the last file reported its end
};

// Skips white space and returns the first other character, taken.
inline int getOverNewline(FileBuf& fb) {
	int c;
	while (isspace(c = fb.get())) {
	}
	return c;
}

// Takes the rest of the line and every line end after it; returns the next
// character without taking it (-1 at the end).
inline int peekToEndOfLine(FileBuf& fb) {
	if (fb.skipToNewline() < 0) return -1;
	while (isnewline(fb.peek())) fb.get();
	return fb.peek();
}

// Takes line ends; returns the next other character without taking it.
inline int peekOverNewline(FileBuf& fb) {
	int c;
	while (isnewline(c = fb.peek())) fb.get();
	return c;
}

// Base code of a read letter: A, C, G, T give 0-3, N and the IUPAC
// ambiguity letters 4, any other letter 0.
inline int readLetterCode(int c) {
	return asc2dnacat[(uint8_t)c] == 2 ? 4 : asc2dna[(uint8_t)c];
}

// Formats n in decimal into name.
void installDecimal(ReadStr& name, uint64_t n);

#endif  // TOVRA_PAT_FILE_H_
