#ifndef TOVRA_TESTS_NAIVE_INDEX_WRITER_H_
#define TOVRA_TESTS_NAIVE_INDEX_WRITER_H_

// A test-only index writer, built from the file layout alone and with the
// plainest algorithms: the suffix array by sorting, the BWT from it, the
// k-mer table by counting. It writes the global (.1/.2) and local (.5/.6)
// files of a base name, optionally in the other byte order or over the
// reversed text, and keeps the joined text and suffix arrays as oracles.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace naive {

struct Ref {
	std::string name;
	std::string seq;  // A, C, G, T; anything else is ambiguous
};

struct Options {
	int offRate = 4;
	int ftabChars = 10;
	int localOffRate = 3;
	int localFtabChars = 6;
	bool otherByteOrder = false;  // write every word byte-reversed
	bool entireReverse = false;   // index the reversed joined text (mirror)
	bool locals = true;           // also write .5/.6
};

struct Fragment {
	uint32_t joined, tidx, off, len;
};

// One FM index image in memory, before it is written.
struct Image {
	std::vector<uint8_t> text;  // codes 0-3
	std::vector<uint32_t> sa;   // rows 0..len; sa[len] == len
	std::vector<uint8_t> sides;
	uint32_t zOff = 0;
	uint32_t fchr[5] = {0, 0, 0, 0, 0};
	std::vector<uint32_t> ftab, eftab, offs;
};

inline int code(char c) {
	switch (c) {
	case 'A': case 'a': return 0;
	case 'C': case 'c': return 1;
	case 'G': case 'g': return 2;
	case 'T': case 't': return 3;
	default: return 4;
	}
}

// Suffix order with the end of the text after every base.
inline std::vector<uint32_t> suffixArray(const std::vector<uint8_t>& t) {
	const uint32_t n = (uint32_t)t.size();
	std::vector<uint32_t> sa(n + 1);
	for (uint32_t i = 0; i <= n; i++) sa[i] = i;
	std::sort(sa.begin(), sa.end(), [&](uint32_t a, uint32_t b) {
		while (a < n && b < n && t[a] == t[b]) {
			a++;
			b++;
		}
		if (a == n) return false;
		if (b == n) return true;
		return t[a] < t[b];
	});
	return sa;
}

// W: bytes of the index word (4 global, 2 local).
inline Image buildImage(const std::vector<uint8_t>& t, int W, int offRate, int ftabChars) {
	Image im;
	im.text = t;
	const uint32_t n = (uint32_t)t.size();
	im.sa = suffixArray(t);
	const uint32_t sideSz = 64, sideBwtSz = sideSz - 4 * W, sideBwtLen = 4 * sideBwtSz;
	const uint32_t bwtSz = n / 4 + 1;
	const uint32_t numSides = (bwtSz + sideBwtSz - 1) / sideBwtSz;
	im.sides.assign((size_t)numSides * sideSz, 0);
	uint64_t cnt[4] = {0, 0, 0, 0};
	for (uint32_t s = 0; s < numSides; s++) {
		uint8_t* side = &im.sides[(size_t)s * sideSz];
		for (int c = 0; c < 4; c++) {
			for (int b = 0; b < W; b++) side[sideBwtSz + c * W + b] = (uint8_t)(cnt[c] >> (8 * b));
		}
		for (uint32_t k = 0; k < sideBwtLen; k++) {
			const uint64_t r = (uint64_t)s * sideBwtLen + k;
			if (r > n) break;
			int c = 0;
			if (im.sa[r] == 0) {
				im.zOff = (uint32_t)r;
			} else {
				c = t[im.sa[r] - 1];
				cnt[c]++;
			}
			side[k / 4] |= (uint8_t)(c << (2 * (k % 4)));
		}
	}
	uint32_t tot[4] = {0, 0, 0, 0};
	for (uint8_t c : t) tot[c]++;
	for (int c = 0; c < 4; c++) im.fchr[c + 1] = im.fchr[c] + tot[c];
	// k-mer table: before k-mer i lie the rows of smaller k-mers and the
	// short suffixes whose place j is at most i. A short suffix sorts just
	// before the first k-mer above its own characters; its place is the
	// first such k-mer that occurs in the text (the last entry when none
	// does), where the writer absorbs it.
	const uint32_t k = (uint32_t)ftabChars, nk = 1u << (2 * k);
	std::vector<uint64_t> kmerRows(nk + 1, 0), shortAt(nk + 1, 0);
	std::vector<uint64_t> shortFirst;
	for (uint32_t p = 0; p <= n; p++) {
		const uint32_t L = std::min<uint32_t>(k, n - p);
		uint64_t v = 0;
		for (uint32_t i = 0; i < L; i++) v = v * 4 + t[p + i];
		if (L == k) {
			kmerRows[v]++;
		} else {
			shortFirst.push_back((v + 1) << (2 * (k - L)));
		}
	}
	for (uint64_t j : shortFirst) {
		while (j < nk && kmerRows[j] == 0) j++;
		shortAt[j]++;
	}
	im.ftab.assign(nk + 1, 0);
	im.eftab.assign(2 * k, 0);
	uint64_t before = 0;  // rows of k-mers below i
	uint64_t shortBefore = 0;  // short suffixes with place below i
	uint32_t pairs = 0;
	const uint32_t allOnes = W == 4 ? 0xffffffffu : 0xffffu;
	for (uint32_t i = 0; i <= nk; i++) {
		const uint64_t lo = before + shortBefore;
		const uint64_t hi = lo + shortAt[i];
		if (lo == hi) {
			im.ftab[i] = (uint32_t)hi;
		} else {
			im.ftab[i] = allOnes - pairs;
			im.eftab[2 * pairs] = (uint32_t)lo;
			im.eftab[2 * pairs + 1] = (uint32_t)hi;
			pairs++;
		}
		shortBefore += shortAt[i];
		if (i < nk) before += kmerRows[i];
	}
	const uint32_t offsLen = ((n + 1) + (1u << offRate) - 1) >> offRate;
	for (uint32_t i = 0; i < offsLen; i++) im.offs.push_back(im.sa[(size_t)i << offRate]);
	return im;
}

// Appends words in the host's order or byte-reversed.
struct Out {
	std::string bytes;
	bool swap;
	explicit Out(bool s) : swap(s) {}
	void word(uint64_t v, int W) {
		for (int b = 0; b < W; b++) {
			const int shift = swap ? 8 * (W - 1 - b) : 8 * b;
			bytes.push_back((char)(uint8_t)(v >> shift));
		}
	}
	void raw(const std::vector<uint8_t>& v) { bytes.append(v.begin(), v.end()); }
};

// The side bytes with their count words in the output's byte order.
inline std::vector<uint8_t> orderedSides(const Image& im, int W, bool swap) {
	std::vector<uint8_t> s = im.sides;
	if (!swap) return s;
	for (size_t side = 0; side < s.size(); side += 64) {
		for (int c = 0; c < 4; c++) std::reverse(&s[side + 64 - 4 * W + c * W], &s[side + 64 - 4 * W + (c + 1) * W]);
	}
	return s;
}

inline void writeBody(Out& o, const Image& im, int W, const std::vector<uint32_t>& plen,
                      const std::vector<Fragment>& frags) {
	o.word(plen.size(), W);
	for (uint32_t l : plen) o.word(l, W);
	o.word(frags.size(), W);
	for (const Fragment& f : frags) {
		o.word(f.joined, W);
		o.word(f.tidx, W);
		o.word(f.off, W);
	}
	o.raw(orderedSides(im, W, o.swap));
	o.word(im.zOff, W);
	for (int c = 0; c < 5; c++) o.word(im.fchr[c], W);
	for (uint32_t v : im.ftab) o.word(v, W);
	for (uint32_t v : im.eftab) o.word(v, W);
}

inline void writeFile(const std::string& path, const std::string& bytes) {
	std::ofstream f(path.c_str(), std::ios::binary);
	f.write(bytes.data(), (std::streamsize)bytes.size());
}

// Fragments of one sequence: maximal runs of bases, with their offsets.
inline std::vector<std::pair<uint32_t, uint32_t> > runs(const std::string& s, size_t from, size_t to) {
	std::vector<std::pair<uint32_t, uint32_t> > out;
	size_t i = from;
	while (i < to) {
		if (code(s[i]) == 4) {
			i++;
			continue;
		}
		size_t j = i;
		while (j < to && code(s[j]) != 4) j++;
		out.push_back(std::make_pair((uint32_t)(i - from), (uint32_t)(j - i)));
		i = j;
	}
	return out;
}

struct Written {
	std::vector<uint8_t> joined;  // forward joined text
	std::vector<Ref> kept;        // references that have a number
	std::vector<Fragment> frags;  // forward fragments
	Image global;                 // the indexed text (reversed for a mirror)
	std::vector<Image> windows;   // per window record, in file order
};

// Writes base.1.zr2, base.2.zr2 and (with locals) base.5.zr2, base.6.zr2.
inline Written writeIndex(const std::string& base, const std::vector<Ref>& refs, const Options& opt) {
	Written w;
	// A sequence without a base gets no number anywhere.
	for (const Ref& r : refs) {
		if (!runs(r.seq, 0, r.seq.size()).empty()) w.kept.push_back(r);
	}
	std::vector<uint32_t> plen;
	for (uint32_t t = 0; t < w.kept.size(); t++) {
		const std::string& s = w.kept[t].seq;
		plen.push_back((uint32_t)s.size());
		for (auto& run : runs(s, 0, s.size())) {
			w.frags.push_back(Fragment{(uint32_t)w.joined.size(), t, run.first, run.second});
			for (uint32_t i = 0; i < run.second; i++) w.joined.push_back((uint8_t)code(s[run.first + i]));
		}
	}
	std::vector<uint8_t> text = w.joined;
	std::vector<Fragment> frags = w.frags;
	if (opt.entireReverse) {
		std::reverse(text.begin(), text.end());
		const uint32_t n = (uint32_t)text.size();
		for (Fragment& f : frags) f.joined = n - f.joined - f.len;
		std::reverse(frags.begin(), frags.end());
	}
	w.global = buildImage(text, 4, opt.offRate, opt.ftabChars);
	Out o1(opt.otherByteOrder), o2(opt.otherByteOrder);
	o1.word(1, 4);
	o2.word(1, 4);
	o1.word(text.size(), 4);
	o1.word(6, 4);
	o1.word(2, 4);
	o1.word((uint32_t)opt.offRate, 4);
	o1.word((uint32_t)opt.ftabChars, 4);
	o1.word((uint32_t)(opt.entireReverse ? -5 : -1), 4);
	writeBody(o1, w.global, 4, plen, frags);
	for (const Ref& r : w.kept) o1.bytes += r.name + "\n";
	o1.bytes.push_back('\0');
	for (uint32_t v : w.global.offs) o2.word(v, 4);
	writeFile(base + ".1.zr2", o1.bytes);
	writeFile(base + ".2.zr2", o2.bytes);
	if (!opt.locals) return w;
	Out o5(opt.otherByteOrder), o6(opt.otherByteOrder);
	std::string records;
	uint32_t nWindows = 0;
	Out body(opt.otherByteOrder);
	for (uint32_t t = 0; t < w.kept.size(); t++) {
		const std::string& s = w.kept[t].seq;
		for (uint64_t start = 0; start < s.size(); start += 64256) {
			const size_t size = std::min<size_t>(s.size() - start, 65280);
			std::vector<uint8_t> wt;
			std::vector<Fragment> wf;
			for (auto& run : runs(s, start, start + size)) {
				wf.push_back(Fragment{(uint32_t)wt.size(), 0, run.first, run.second});
				for (uint32_t i = 0; i < run.second; i++) wt.push_back((uint8_t)code(s[start + run.first + i]));
			}
			if (opt.entireReverse) {
				// The mirror's window holds the forward window's text reversed;
				// its fragments keep their forward offsets.
				std::reverse(wt.begin(), wt.end());
				for (Fragment& f : wf) f.joined = (uint32_t)wt.size() - f.joined - f.len;
				std::reverse(wf.begin(), wf.end());
			}
			body.word(t, 4);
			body.word(start, 4);
			body.word(wt.size(), 4);
			nWindows++;
			w.windows.push_back(Image());
			if (wt.empty()) continue;
			w.windows.back() = buildImage(wt, 2, opt.localOffRate, opt.localFtabChars);
			writeBody(body, w.windows.back(), 2, std::vector<uint32_t>(1, (uint32_t)size), wf);
			for (uint32_t v : w.windows.back().offs) o6.word(v, 2);
		}
	}
	o5.word(1, 4);
	o5.word(nWindows, 4);
	o5.word(6, 4);
	o5.word(2, 4);
	o5.word((uint32_t)opt.localOffRate, 4);
	o5.word((uint32_t)opt.localFtabChars, 4);
	o5.word((uint32_t)(opt.entireReverse ? -5 : -1), 4);
	o5.bytes += body.bytes;
	o5.bytes.push_back('\0');
	Out six(opt.otherByteOrder);
	six.word(1, 4);
	writeFile(base + ".5.zr2", o5.bytes);
	writeFile(base + ".6.zr2", six.bytes + o6.bytes);
	return w;
}

}  // namespace naive

#endif
