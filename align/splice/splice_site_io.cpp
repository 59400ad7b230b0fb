// The splice-site file forms of the database: records of four fields
// "name left right strand", one a line, are read, and every junction is
// written back one tab-separated record to a line.

#include <cctype>
#include <iostream>
#include <string>
#include <unordered_map>

#include "splice_site.h"

namespace {

// An unsigned decimal of 32 bits, digits only.
bool parseU32(const std::string& tok, uint32_t& v) {
	if (tok.empty()) return false;
	uint64_t x = 0;
	for (char c : tok) {
		if (c < '0' || c > '9') return false;
		x = x * 10 + (uint64_t)(c - '0');
		if (x > 0xffffffffu) return false;
	}
	v = (uint32_t)x;
	return true;
}

// Splits a line at runs of white space; returns the number of fields and
// keeps the first max of them.
size_t splitFields(const std::string& line, std::string* fields, size_t max) {
	size_t n = 0, i = 0;
	while (true) {
		while (i < line.size() && isspace((unsigned char)line[i])) i++;
		if (i == line.size()) return n;
		size_t j = i;
		while (j < line.size() && !isspace((unsigned char)line[j])) j++;
		if (n < max) fields[n].assign(line, i, j - i);
		n++;
		i = j;
	}
}

[[noreturn]] void malformedLine(const std::string& fname, uint64_t lineNo, const std::string& why) {
	std::cerr << "Error: line " << lineNo << " of splice-site file \"" << fname
	          << "\" is not a splice-site record (reference name, left, right, strand): " << why
	          << std::endl;
	throw 1;
}

}  // namespace

void SpliceSiteDB::read(std::istream& in, bool novel, const std::string& fname) {
	(void)novel;  // both input files are read alike
	// First reference of each name, in index order.
	std::unordered_map<std::string, uint32_t> refIdx;
	for (uint64_t i = 0; i < _refCount; i++) refIdx.emplace(_refNames[i], (uint32_t)i);
	std::string line;
	std::string fields[4];
	uint64_t lineNo = 0, skipped = 0;
	while (std::getline(in, line)) {
		lineNo++;
		if (!line.empty() && line.back() == '\r') line.pop_back();
		if (!line.empty() && line[0] == '#') continue;
		const size_t got = splitFields(line, fields, 4);
		if (got == 0) continue;
		if (got != 4) {
			malformedLine(fname, lineNo, std::to_string(got) + (got == 1 ? " field" : " fields"));
		}
		uint32_t left = 0, right = 0;
		for (int k = 1; k <= 2; k++) {
			if (!parseU32(fields[k], k == 1 ? left : right)) {
				malformedLine(fname, lineNo,
				              std::string(k == 1 ? "left" : "right") + " \"" + fields[k] +
				                  "\" is not a whole number from 0 to 4294967295");
			}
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
