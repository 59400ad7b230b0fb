// The splice-site file forms of the database: records of four
// whitespace-separated fields "name left right strand" are read, and every
// junction is written back one tab-separated record to a line.

#include <cctype>
#include <iostream>
#include <string>
#include <unordered_map>

#include "splice_site.h"

namespace {

// Whitespace-separated tokens of a stream with the line each starts on.
class TokenReader {
public:
	explicit TokenReader(std::istream& in) : in_(in), line_(1) {}

	// The next token, or false at the end of the input.
	bool next(std::string& tok) {
		tok.clear();
		int c;
		while ((c = in_.get()) != EOF && isspace(c)) {
			if (c == '\n') line_++;
		}
		if (c == EOF) return false;
		tokLine_ = line_;
		tok.push_back((char)c);
		while ((c = in_.peek()) != EOF && !isspace(c)) tok.push_back((char)in_.get());
		return true;
	}

	uint64_t tokLine() const { return tokLine_; }

private:
	std::istream& in_;
	uint64_t line_;     // line of the next character
	uint64_t tokLine_;  // line of the last token
};

// An unsigned decimal of 32 bits, digits only.
bool parseU32(const std::string& tok, uint32_t& v) {
	if (tok.empty() || tok.size() > 10) return false;
	uint64_t x = 0;
	for (char c : tok) {
		if (c < '0' || c > '9') return false;
		x = x * 10 + (uint64_t)(c - '0');
	}
	if (x > 0xffffffffu) return false;
	v = (uint32_t)x;
	return true;
}

}  // namespace

void SpliceSiteDB::read(std::istream& in, bool novel, const std::string& fname) {
	(void)novel;  // both input files are read alike
	// First reference of each name, in index order.
	std::unordered_map<std::string, uint32_t> refIdx;
	for (uint64_t i = 0; i < _refCount; i++) refIdx.emplace(_refNames[i], (uint32_t)i);
	TokenReader tr(in);
	std::string fields[4];
	uint64_t skipped = 0;
	while (true) {
		int got = 0;
		uint64_t lines[4] = {0, 0, 0, 0};
		while (got < 4 && tr.next(fields[got])) lines[got++] = tr.tokLine();
		const uint64_t recLine = lines[0];
		uint64_t badLine = 0;
		if (got == 0) break;  // end of input after the last record
		uint32_t left = 0, right = 0;
		if (got < 4) {
			badLine = recLine;
		} else if (!parseU32(fields[1], left)) {
			badLine = lines[1];
		} else if (!parseU32(fields[2], right)) {
			badLine = lines[2];
		}
		if (badLine != 0) {
			std::cerr << "Warning: could not read the splice-site record at line " << badLine
			          << " of " << fname << "; the rest of the file is ignored" << std::endl;
			break;
		}
		auto it = refIdx.find(fields[0]);
		// An intron holds at least one base: right > left + 1.
		if (it == refIdx.end() || (uint64_t)left + 1 >= right || right >= _refLens[it->second]) {
			skipped++;
			continue;
		}
		const std::string& strand = fields[3];
		const bool canonical = strand != ".";
		const bool fw = strand == "+" || strand == ".";
		SpliceSitePos pos(it->second, left, right, fw, canonical);
		bool added = false;
		SpliceSite& site = _siteLists[pos.ref()][insert(pos, added)];
		if (added) site._fromFile = true;
	}
	if (skipped > 0) {
		std::cerr << "Warning: skipped " << skipped << " splice-site record"
		          << (skipped == 1 ? "" : "s") << " of " << fname
		          << " whose reference is not in the index or whose coordinates do not fit it"
		          << std::endl;
	}
}

void SpliceSiteDB::print(std::ostream& out) {
	for (uint64_t i = 0; i < _refCount; i++) print_recur(_fwIndex[i]->root(), out);
}

void SpliceSiteDB::print_recur(const Node* node, std::ostream& out) {
	if (node == NULL) return;
	print_recur(node->left, out);
	const SpliceSitePos& k = node->key;
	out << _refNames[k.ref()] << "\t" << k.left() << "\t" << k.right() << "\t"
	    << k.strandChar() << std::endl;
	print_recur(node->right, out);
}
