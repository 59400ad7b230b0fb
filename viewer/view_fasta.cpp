#include "view_fasta.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

#include "ref_agreement.h"
#include "view_opts.h"

using namespace view_opts;

static const char kBaseLetters[] = "ACGTN";

// Codes fetched per chunk at most, whatever the line width: keeps the
// chunk buffer bounded when --across is very large.
static const uint64_t kMaxChunk = (uint64_t)1 << 22;

void print_ref_sequences(std::ostream& out, bool color, const EList<std::string>& names,
                         const Ebwt<uint32_t>& ebwt, const std::string& base) {
	RefLoadParams rp;
	rp.color = color;
	rp.verbose = verbose != 0;
	rp.startVerbose = verbose != 0;
	BitPairReference ref(base, rp);
	if (!ref.loaded()) {
		std::cerr << "Error: could not load the packed reference " << base << ".3.zr2/.4.zr2" << std::endl;
		throw 1;
	}
	// The builder makes no colour indexes; for one, only the count is compared.
	if (!color) {
		checkRefLengths(ebwt, ref, names, base);
		checkRefStretches(ebwt, ref, base);
	} else {
		checkRefCount(ebwt, ref, base);
	}
	const uint64_t extra = color ? 1 : 0;
	for (size_t i = 0; i < names.size(); i++) {
		print_ref_sequence(out, ref, names[i], i, (uint64_t)ebwt.plen()[i] + extra);
	}
}

void print_ref_sequence(std::ostream& out, const BitPairReference& ref, const std::string& name,
                        size_t index, uint64_t length) {
	const bool breakLines = across > 0;
	const uint64_t width = breakLines ? (uint64_t)across : 60;
	// Without line breaks every line holds one chunk of width * 1000 letters.
	// With them a line ends after every width letters counted from the
	// record's start, so the chunk size does not show in the output.
	const uint64_t lineLen = breakLines ? width : width * 1000;
	const uint64_t chunk = std::min(width * 1000, kMaxChunk);
	const uint64_t maxCount = std::min(chunk, length);
	std::vector<uint32_t> buf((size_t)((maxCount + 128) / 4));
	SStringExpandable<uint32_t, 1024, 2> scratch;
	std::string text;
	out << ">" << name << "\n";
	for (uint64_t off = 0; off < length; off += chunk) {
		const uint64_t count = std::min(length - off, chunk);
		const int first = ref.getStretch(buf.data(), index, off, count, scratch);
		const uint8_t* codes = reinterpret_cast<const uint8_t*>(buf.data()) + first;
		text.clear();
		for (uint64_t j = 0; j < count; j++) {
			text += kBaseLetters[codes[j] <= 4 ? codes[j] : 4];
			const uint64_t end = off + j + 1;
			if (end % lineLen == 0 || end == length) text += '\n';
		}
		out << text;
	}
}

void print_index_sequences(std::ostream& out, const Ebwt<uint32_t>& ebwt) {
	const uint32_t NONE = Ebwt<uint32_t>::ALL_ONES;
	const EList<std::string>& names = ebwt.refnames();
	if ((size_t)ebwt.nPat() != names.size()) {
		std::cerr << "Error: the index " << ebwt._in1Name << " has " << ebwt.nPat()
		          << " references but " << names.size() << " reference names" << std::endl;
		throw 1;
	}
	// The walk below reads a forward text; a mirror index reversed as a
	// whole lists its fragments backwards.
	if (ebwt.eh().entireReverse()) {
		std::cerr << "Error: " << ebwt._in1Name
		          << " is a mirror index (its text is reversed as a whole); -e reads forward indexes only"
		          << std::endl;
		throw 1;
	}
	SString<char> joined;
	ebwt.restore(joined);
	uint32_t cur = NONE;
	std::string pending;
	uint64_t expected = 0;
	uint32_t lastOff = 0;
	bool firstBase = true;
	const size_t len = joined.length();
	for (size_t i = 0; i < len; i++) {
		uint32_t tidx = 0, textoff = 0, tlen = 0;
		bool straddled = false;
		ebwt.joinedToTextOff(1, (uint32_t)i, tidx, textoff, tlen, true, straddled);
		if (tidx == NONE || textoff >= tlen || tidx >= names.size()) continue;
		if (tidx != cur) {
			if (cur != NONE) {
				if (pending.size() < expected) pending.append(expected - pending.size(), 'N');
				print_fasta_record(out, names[cur], pending);
			}
			cur = tidx;
			pending.clear();
			expected = tlen;
			lastOff = 0;
			firstBase = true;
		}
		// The loader checked that the fragments run forwards through each
		// reference; the record never grows past the reference's length.
		if ((!firstBase && textoff <= lastOff) || pending.size() >= expected) {
			std::cerr << "Error: index file " << ebwt._in1Name
			          << " is damaged: its fragments do not run forwards through reference "
			          << (tidx + 1) << std::endl;
			throw 1;
		}
		// The first base counts the leading gap as one position more, so
		// that a gap of g before it gives g letters N.
		const uint32_t pos = textoff + ((firstBase && textoff > 0) ? 1 : 0);
		const uint32_t step = pos - lastOff;
		if (step > 1) pending.append(step - 1, 'N');
		const uint8_t c = (uint8_t)joined[i];
		pending += kBaseLetters[c <= 4 ? c : 4];
		lastOff = textoff;
		firstBase = false;
	}
	if (cur != NONE) {
		if (pending.size() < expected) pending.append(expected - pending.size(), 'N');
		print_fasta_record(out, names[cur], pending);
	}
}

void print_fasta_record(std::ostream& out, const std::string& name, const std::string& seq) {
	out << ">" << name << "\n";
	if (across < 1) {
		out << seq << "\n";
		return;
	}
	const size_t width = (size_t)across;
	size_t i = 0;
	// i + width cannot overflow: both are far below the size_t range.
	while (i + width < seq.length()) {
		out.write(seq.data() + i, (std::streamsize)width);
		out << "\n";
		i += width;
	}
	if (i < seq.length()) {
		out.write(seq.data() + i, (std::streamsize)(seq.length() - i));
		out << "\n";
	}
}
