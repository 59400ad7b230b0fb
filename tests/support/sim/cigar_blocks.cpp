#include "cigar_blocks.h"

#include <algorithm>

namespace rnasim {

bool cigarBlocks(uint64_t pos, const std::string& cigar, std::vector<AlnBlock>& out) {
	out.clear();
	if (cigar.empty() || cigar == "*") return false;
	uint64_t ref = pos;
	AlnBlock cur{pos, pos, 0};
	bool open = false;
	uint64_t n = 0;
	bool haveN = false;
	for (char c : cigar) {
		if (c >= '0' && c <= '9') {
			n = n * 10 + (uint64_t)(c - '0');
			if (n > (1ULL << 40)) return false;
			haveN = true;
			continue;
		}
		if (!haveN) return false;
		switch (c) {
		case 'M':
		case '=':
		case 'X':
			if (!open) cur = AlnBlock{ref, ref, 0};
			open = true;
			ref += n;
			cur.end = ref;
			cur.readBases += (uint32_t)n;
			break;
		case 'I':
			if (!open) cur = AlnBlock{ref, ref, 0};
			open = true;
			cur.readBases += (uint32_t)n;
			break;
		case 'D':
			if (!open) cur = AlnBlock{ref, ref, 0};
			open = true;
			ref += n;
			cur.end = ref;
			break;
		case 'N':
			if (open) out.push_back(cur);
			open = false;
			ref += n;
			break;
		case 'S':
		case 'H':
		case 'P':
			break;
		default:
			return false;
		}
		n = 0;
		haveN = false;
	}
	if (haveN) return false;
	if (open) out.push_back(cur);
	// A block of only insertions or deletions aligns no base on the reference.
	out.erase(std::remove_if(out.begin(), out.end(), [](const AlnBlock& b) { return b.end == b.start; }), out.end());
	return !out.empty();
}

uint32_t shortestPiece(const std::vector<AlnBlock>& blocks) {
	if (blocks.empty()) return 0;
	uint32_t m = blocks[0].readBases;
	for (const AlnBlock& b : blocks) m = std::min(m, b.readBases);
	return m;
}

} // namespace rnasim
