#include "fasta_appender.h"

#include <iostream>

#include "alphabet.h"
#include "limit.h"

namespace {

// Where the previous call on an input stopped: '>' or '#' when a name or
// comment line comes next, the consumed gap character that ended the last
// stretch, or -1 after the end of the input. One per text type.
template <typename TStr>
struct AppendState {
	static int lastc;
};
template <typename TStr>
int AppendState<TStr>::lastc = '>';

void textTooShort(size_t len) {
	std::cerr << "Error: the reference inputs hold more bases than the " << len
	          << " their size scan counted; were they changed while being indexed?" << std::endl;
	throw 1;
}

void countOverflow() {
	std::cerr << "Error: Reference sequence has more than 2^32-1 characters!" << std::endl;
	throw 1;
}

}  // namespace

template <typename TStr>
RefRecord fastaRefReadAppend(FileBuf& in, bool first, TStr& dst, size_t& dstoff,
                             const RefReadInParams& rparms, std::string* name) {
	int& lastc = AppendState<TStr>::lastc;
	int c;
	if (first) {
		c = in.getPastWhitespace();
		if (c == -1) {
			// Blank input: the size scan warned and kept one empty record.
			lastc = -1;
			return RefRecord(0, 0, true);
		}
		if (c != '>') {
			std::cerr << "Reference file does not seem to be a FASTA file" << std::endl;
			throw 1;
		}
		lastc = '>';
	}
	assert_neq(-1, lastc);
	uint32_t off = 0, len = 0;
	bool recFirst = true;
	size_t start = dstoff;
	c = lastc;
	auto finish = [&](int last) {
		lastc = last;
		if (rparms.reverse == 2) dst.reverseWindow(start, dstoff - start);
		return RefRecord(off, len, recFirst);
	};
	if (c == '>' || c == '#') {
		// Name and comment lines until the first line of sequence characters;
		// the last name line read names the sequence.
		while (c == '>' || c == '#') {
			bool isName = c == '>';
			if (isName && name != nullptr) name->clear();
			while (true) {
				c = in.get();
				if (c == -1) return finish(-1);
				if (c == '\n' || c == '\r') break;
				if (isName && name != nullptr) name->push_back((char)c);
			}
			while (c == '\n' || c == '\r') {
				c = in.get();
				if (c == -1) return finish(-1);
			}
		}
	} else {
		// The previous stretch ended at the gap character c.
		assert_geq(asc2dnacat[c], 2);
		recFirst = false;
	}
	// Gap phase: a gap character before the first base is a gap even when
	// later gaps are read as A.
	while (true) {
		int cat = asc2dnacat[c];
		if (cat == 1) break;
		if (cat >= 2) {
			if (off == MAX_U32) countOverflow();
			off++;
		} else if (c == '>') {
			return finish('>');
		}
		c = in.get();
		if (c == -1) return finish(-1);
	}
	// Stretch phase, up to a gap character, '>', '#' or the end.
	while (true) {
		if (asc2dnacat[c] == 1) {
			if (dstoff >= dst.length()) textTooShort(dst.length());
			if (len == MAX_U32) countOverflow();
			dst.set(asc2dna[c], dstoff);
			dstoff++;
			len++;
		}
		c = in.get();
		if (c == -1 || c == '>' || c == '#') return finish(c);
		if (asc2dnacat[c] >= 2) {
			if (!rparms.nsToAs) return finish(c);
			c = 'A';
		}
	}
}

template RefRecord fastaRefReadAppend<SString<char> >(FileBuf&, bool, SString<char>&, size_t&,
                                                      const RefReadInParams&, std::string*);
template RefRecord fastaRefReadAppend<S2bDnaString>(FileBuf&, bool, S2bDnaString&, size_t&,
                                                    const RefReadInParams&, std::string*);
template RefRecord fastaRefReadAppend<DiscardedText>(FileBuf&, bool, DiscardedText&, size_t&,
                                                     const RefReadInParams&, std::string*);
