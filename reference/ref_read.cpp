#include "ref_read.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <iostream>

#include "alphabet.h"
#include "limit.h"
#include "bitpair_out.h"
#include "word_io.h"

RefRecord::RefRecord(int fd, bool swap) {
	off = readU32(fd, swap);
	len = readU32(fd, swap);
	unsigned char c;
	ssize_t r;
	do {
		r = ::read(fd, &c, 1);
	} while (r < 0 && errno == EINTR);
	if (r != 1) {
		std::cerr << "Error reading RefRecord 'first' flag" << std::endl;
		throw 1;
	}
	first = c != 0;
}

void RefRecord::write(std::ostream& out, bool bigEndian) const {
	writeU32(out, off, bigEndian);
	writeU32(out, len, bigEndian);
	out.put(first ? 1 : 0);
}

// The character that ended the previous record: '>' or '#' when a name or
// comment line comes next, the consumed gap character that ended the last
// stretch, or -1 after the end of an input. The scanner is not reentrant.
static int lastc = '>';

static void tooManyBases() {
	std::cerr << "Error: Reference sequence has more than 2^32-1 characters!  Please divide the"
	          << std::endl
	          << "reference into batches or chunks of about 3.6 billion characters or less each"
	          << std::endl
	          << "and index each independently." << std::endl;
	throw 1;
}

// Warnings for a sequence that ends before its first base.
static void warnNoBases(bool recFirst, uint32_t off) {
	if (!recFirst) return;
	if (off > 0) {
		std::cerr << "Warning: Encountered reference sequence with only gaps" << std::endl;
	} else {
		std::cerr << "Warning: Encountered empty reference sequence" << std::endl;
	}
}

static void countGap(uint32_t& off) {
	if (off == MAX_U32) tooManyBases();
	off++;
}

RefRecord fastaRefReadSize(FileBuf& in, const RefReadInParams& rparms, bool first,
                           BitpairOutFileBuf* bpout) {
	uint32_t off = 0, len = 0;
	int lc = -1;  // previous base code, for colour reading
	int c;
	if (first) {
		lastc = '>';
		c = in.getPastWhitespace();
		if (c == -1) {
			std::cerr << "Warning: Empty input file" << std::endl;
			lastc = -1;
			return RefRecord(0, 0, true);
		}
		if (c != '>') {
			std::cerr << "Reference file does not seem to be a FASTA file" << std::endl;
			throw 1;
		}
	}
	bool recFirst = true;
	if (lastc == '>' || lastc == '#') {
		// Name lines and comment lines ('#', as the joining reader treats
		// them) until the first line of sequence characters.
		c = lastc;
		bool named = false;
		while (c == '>' || c == '#') {
			if (c == '>') {
				if (named) std::cerr << "Warning: Encountered empty reference sequence" << std::endl;
				named = true;
			}
			c = in.getPastNewline();
			if (c == -1) {
				std::cerr << "Warning: Encountered empty reference sequence" << std::endl;
				lastc = -1;
				return RefRecord(0, 0, true);
			}
		}
	} else {
		// The previous stretch ended at a gap character, already consumed.
		recFirst = false;
		off = 1;
		c = in.get();
		if (c == -1) {
			lastc = -1;
			return RefRecord(1, 0, false);
		}
	}

	// Gap part: a gap character before the first base is always a gap, even
	// when gaps inside a stretch are read as A.
	while (true) {
		int cat = asc2dnacat[c];
		if (cat == 1) {
			if (!rparms.color || lc != -1) break;
			lc = asc2dna[c];
			if (off > 0) countGap(off);
		} else if (cat >= 2) {
			if (lc != -1 && off == 0) countGap(off);
			lc = -1;
			countGap(off);
		} else if (c == '>') {
			warnNoBases(recFirst, off);
			lastc = '>';
			return RefRecord(off, 0, recFirst);
		}
		c = in.get();
		if (c == -1) {
			warnNoBases(recFirst, off);
			lastc = -1;
			return RefRecord(off, 0, recFirst);
		}
	}

	// Stretch part, up to a gap character, '>', '#' or the end of the input.
	if (rparms.color && off > 0 && recFirst) off--;
	while (c != -1 && c != '>' && c != '#') {
		if (rparms.nsToAs && asc2dnacat[c] >= 2) c = 'A';
		int cat = asc2dnacat[c];
		if (rparms.bisulfite && (c == 'C' || c == 'c')) c = 'T';
		if (cat == 1) {
			if (len == MAX_U32) tooManyBases();
			len++;
			int code = asc2dna[c];
			if (bpout != nullptr) bpout->write(rparms.color ? dinuc2color[code][lc] : code);
			lc = code;
		} else if (cat >= 2) {
			lastc = c;
			return RefRecord(off, len, recFirst);
		} else if (!isspace(c)) {
			std::cerr << "Unexpected character in sequence: ";
			if (isprint(c)) {
				std::cerr << (char)c;
			} else {
				std::cerr << "(" << c << ")";
			}
			std::cerr << std::endl;
		}
		c = in.get();
	}
	lastc = c;
	return RefRecord(off, len, recFirst);
}

std::pair<uint64_t, uint64_t> fastaRefReadSizes(EList<FileBuf*>& in, EList<RefRecord>& recs,
                                                const RefReadInParams& rparms,
                                                BitpairOutFileBuf* bpout, int& numSeqs) {
	assert_gt(in.size(), (size_t)0);
	uint32_t unambigTot = 0;
	uint32_t bothTot = 0;
	for (size_t i = 0; i < in.size(); i++) {
		bool first = true;
		while (!in[i]->eof()) {
			RefRecord rec = fastaRefReadSize(*in[i], rparms, first, bpout);
			first = false;
			if ((uint64_t)unambigTot + rec.len > (uint64_t)MAX_U32) tooManyBases();
			if (rec.first) numSeqs++;
			unambigTot += rec.len;
			bothTot += rec.len;
			bothTot += rec.off;
			if (rec.off == 0 && rec.len == 0 && !rec.first) continue;
			recs.push_back(rec);
		}
		in[i]->reset();
	}
	return std::make_pair((uint64_t)unambigTot, (uint64_t)bothTot);
}

bool refSeqHasBases(const EList<RefRecord>& recs, size_t i) {
	assert_lt(i, recs.size());
	assert(recs[i].first);
	for (size_t j = i; j < recs.size() && (j == i || !recs[j].first); j++) {
		if (recs[j].len > 0) return true;
	}
	return false;
}

void reverseRefRecords(const EList<RefRecord>& src, EList<RefRecord>& dst, bool recursive,
                       bool verbose) {
	(void)verbose;
	dst.clear();
	// Pass 1, backwards: split each record into a stretch and a gap; the
	// stretch that ended a sequence now opens it.
	EList<RefRecord> cur;
	for (size_t k = src.size(); k-- > 0;) {
		const RefRecord& r = src[k];
		bool lastOfSeq = (k + 1 == src.size()) || src[k + 1].first;
		if (r.len != 0 || (lastOfSeq && r.off == 0)) {
			cur.push_back(RefRecord(0, r.len, lastOfSeq));
			lastOfSeq = false;
		}
		if (r.off != 0) cur.push_back(RefRecord(r.off, 0, lastOfSeq));
	}
	// Pass 2: attach each gap to the stretch that follows it in its sequence.
	for (size_t i = 0; i < cur.size(); i++) {
		if (cur[i].off != 0 && i + 1 < cur.size() && !cur[i + 1].first) {
			dst.push_back(RefRecord(cur[i].off, cur[i + 1].len, cur[i].first));
			i++;
		} else {
			dst.push_back(cur[i]);
		}
	}
#ifndef NDEBUG
	if (!recursive) {
		EList<RefRecord> back;
		reverseRefRecords(dst, back, true, verbose);
		assert_eq(back.size(), src.size());
		for (size_t i = 0; i < src.size(); i++) assert(back[i] == src[i]);
	}
#else
	(void)recursive;
#endif
}
