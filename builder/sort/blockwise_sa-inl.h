// Member definitions of KarkkainenBlockwiseSA; included by blockwise_sa.h.

namespace bsa_detail {

// The view through which the difference-cover sort reads characters.
inline const S2bDnaString& dcHost(const S2bDnaString& t) { return t; }
inline const unsigned char* dcHost(const SString<char>& t) {
	return reinterpret_cast<const unsigned char*>(t.buf());
}

}  // namespace bsa_detail

// Only std::bad_alloc is handled; anything else that f throws passes through unchanged. Under
// _passAllocFailures the failure leaves silently, so a caller can catch it and retry with less
// memory.
template <typename TStr>
template <typename F>
void KarkkainenBlockwiseSA<TStr>::guarded(F f, const std::string& msg, bool advice) {
	try {
		f();
	} catch (std::bad_alloc&) {
		if (this->_passAllocFailures) throw;
		std::cerr << msg << std::endl;
		if (advice) {
			std::cerr << "Please try using a larger number of blocks by specifying a smaller --bmax or"
			          << std::endl
			          << "a larger --bmaxdivn" << std::endl;
		}
		throw 1;
	}
}

template <typename TStr>
void KarkkainenBlockwiseSA<TStr>::build() {
	// The sample must exist before buildSamples(), because both qsort() and the bucket search
	// consult _dc while the splitters are being chosen.
	assert(_dc.get() == nullptr);
	if (_dcPeriod != 0) {
		DifferenceCoverSample<TStr>* dc = new DifferenceCoverSample<TStr>(
		    this->text(), _dcPeriod, this->verbose(), this->sanityCheck(), std::cout);
		_dc.init(dc, true);
		dc->build();
	}
	// A bucket holds at most bucketSz() - 1 suffixes, so with a bound of 100 a text of 99 fits one
	// block and a text of 100 needs splitters. As the bound is at least 2, buildSamples() also
	// never sees an empty text, by whose length it reduces its random numbers.
	if ((uint64_t)this->text().length() >= this->bucketSz()) {
		this->verbose("Building samples\n");
		buildSamples();
	} else if (this->verbose()) {
		std::ostringstream os;
		os << "Skipping building samples since text length " << this->text().length()
		   << " is less than bucket size: " << this->bucketSz() << std::endl;
		this->verbose(os.str());
	}
	// Set only once everything has succeeded; later reset() calls then just rewind the block index
	// and reuse the splitters and sample.
	_built = true;
}

template <typename TStr>
void KarkkainenBlockwiseSA<TStr>::qsort(EList<uint32_t>& s) {
	const TStr& t = this->text();
	if (_dc.get() != nullptr) {
		this->verbose("  (Using difference cover)\n");
		// The 4 is the code read past the end of the text. It lies above the base codes 0 to 3, so
		// a suffix that is a prefix of another sorts after it, the same order that suffixCmp() and
		// binarySASearch() use.
		mkeyQSortSufDcU8(t, bsa_detail::dcHost(t), t.length(), s.ptr(), s.size(), *_dc.get(), 4,
		                 this->verbose(), this->sanityCheck());
	} else {
		this->verbose("  (Not using difference cover)\n");
		mkeyQSortSuf(t, s.ptr(), s.size(), 4, this->verbose(), this->sanityCheck(), 0xffffffffu);
	}
}

template <typename TStr>
void KarkkainenBlockwiseSA<TStr>::buildSamples() {
	const TStr& t = this->text();
	uint32_t L = this->bucketSz() - 1;
	uint64_t len = t.length();
	bool v = this->verbose();
	_splitters.clear();
	// Draws about twice as many splitters as evenly filled buckets would need, since random ones
	// fall unevenly and the merging below removes the surplus. For 1000 bases and L = 100 this
	// gives 2 * (10 + 1) = 22. The count is formed in 64 bits because a tiny L can push it past
	// 32.
	uint64_t n64 = 2 * (len / L + 1);
	if (n64 > 0xffffffffu) {
		std::cerr << "Error: bucket bound " << this->bucketSz() << " is too small for a text of " << len
		          << " bases" << std::endl;
		throw 1;
	}
	uint32_t n = (uint32_t)n64;
	if (v) {
		std::ostringstream os;
		os << "Reserving space for " << n << " sample suffixes" << std::endl;
		this->verbose(os.str());
	}
	try {
		_splitters.resizeExact(n);
		this->verbose("Generating random suffixes\n");
		for (uint32_t i = 0; i < n; i++) _splitters[i] = (uint32_t)(_rnd.nextU32() % len);
	} catch (std::bad_alloc&) {
		if (this->_passAllocFailures) throw;
		std::cerr << "Could not allocate sample suffix container of " << (uint64_t)n * 4 << " bytes."
		          << std::endl
		          << "Please try using a smaller number of blocks by specifying a larger --bmax or"
		          << std::endl
		          << "a smaller --bmaxdivn" << std::endl;
		throw 1;
	}
	{
		Timer timer(std::cout, "QSorting sample offsets, eliminating duplicates time: ", v);
		if (v) {
			std::ostringstream os;
			os << "QSorting " << n << " sample offsets, eliminating duplicates" << std::endl;
			this->verbose(os.str());
		}
		// This orders by position, not by suffix, just to bring equal draws together. The suffix
		// sort that follows requires distinct positions.
		_splitters.sort();
		// Drop repeats; the list is sorted, so a compacting pass keeps order.
		size_t w = 0;
		for (size_t i = 0; i < _splitters.size(); i++) {
			// The write index never passes the read index, so no unread entry is lost: 3, 3, 7
			// becomes 3, 7 with w = 2.
			if (w == 0 || _splitters[w - 1] != _splitters[i]) _splitters[w++] = _splitters[i];
		}
		_splitters.resizeExact(w);
	}
	{
		Timer timer(std::cout, "  Multikey QSorting samples time: ", v);
		if (v) {
			std::ostringstream os;
			os << "Multikey QSorting " << _splitters.size() << " samples" << std::endl;
			this->verbose(os.str());
		}
		// From here on the splitters are in suffix order, which the bisection needs and which
		// every insertion and removal below must keep.
		this->qsort(_splitters);
	}
	this->verbose("Calculating bucket sizes\n");
	const DifferenceCoverSample<TStr>* dc = _dc.get();
	// Each round recounts the buckets against the current splitters, then merges small neighbours
	// and splits large buckets. Five rounds is the limit, so the bucket bound is a target and a
	// block may still come out larger.
	for (int iter = 0; iter < 5; iter++) {
		uint32_t B = (uint32_t)_splitters.size() + 1;
		EList<uint32_t> bucketSzs(2), bucketReps(2);
		try {
			bucketSzs.resizeExact(B);
			bucketReps.resizeExact(B);
			bucketSzs.fillZero();
			bucketReps.fill(0xffffffffu);
		} catch (std::bad_alloc&) {
			if (this->_passAllocFailures) throw;
			std::cerr << "Could not allocate sizes, representatives (" << ((uint64_t)B * 8) / 1024
			          << " KB) for blocks." << std::endl
			          << "Please try using a smaller number of blocks by specifying a larger --bmax or a"
			          << std::endl
			          << "smaller --bmaxdivn." << std::endl;
			throw 1;
		}
		this->verbose("  Binary sorting into buckets\n");
		{
			Timer timer(std::cout, "  Binary sorting into buckets time: ", v);
			uint32_t chunk = (uint32_t)((len + 9) / 10);
			for (uint64_t c = 0; c * chunk < len; c++) {
				if (c >= 1 && v) {
					std::ostringstream os;
					os << "  " << 10 * c << "%" << std::endl;
					this->verbose(os.str());
				}
				uint64_t hi = std::min<uint64_t>((c + 1) * chunk, len);
				for (uint64_t jj = c * chunk; jj < hi; jj++) {
					uint32_t j = (uint32_t)jj;
					// The number of smaller splitters is the index of the bucket. A splitter
					// itself belongs to no bucket and is not counted.
					uint32_t k = binarySASearch(t, j, _splitters, dc);
					if (k == 0xffffffffu) continue;
					assert_lt(k, B);
					bucketSzs[k]++;
					if (bucketReps[k] == 0xffffffffu) {
						// The mask has three bits set, so after the first position a later one
						// replaces the representative about one time in eight.
						bucketReps[k] = j;
					} else if ((_rnd.nextU32() & 0x64) == 0) {
						bucketReps[k] = j;
					}
				}
			}
			this->verbose("  100%\n");
		}
		int splits = 0, merges = 0;
		{
			Timer timer(std::cout, "  Splitting and merging time: ", v);
			this->verbose("Splitting and merging\n");
			for (uint32_t i = 0; i < B;) {
				// The extra 1 is the splitter between the two buckets, which becomes an ordinary
				// suffix when they merge: with L = 100, sizes 30 and 40 merge into 71. The last
				// bucket has no right neighbour, so L + 1 rules a merge out.
				uint32_t tsz = i == B - 1 ? L + 1 : bucketSzs[i] + bucketSzs[i + 1] + 1;
				if (tsz <= L) {
					bucketSzs[i + 1] += bucketSzs[i] + 1;
					bucketReps[i + 1] = _splitters[i + splits];
					// Splitters inserted earlier in this round have no entry in the size arrays,
					// so bucket i ends at splitter i + splits. The index i stays put, letting the
					// merged bucket absorb its next neighbour too.
					_splitters.erase(i + splits);
					bucketSzs.erase(i);
					bucketReps.erase(i);
					B--;
					merges++;
				} else {
					if (bucketSzs[i] > L) {
						// The representative lies inside bucket i, so placing it just before that
						// bucket's upper splitter keeps suffix order. The sizes of the two halves
						// are unknown until the next round counts them.
						_splitters.insert(bucketReps[i], i + splits);
						splits++;
					}
					i++;
				}
			}
		}
		// Without a split, each bucket was counted or merged at no more than L, so another round
		// is not needed.
		if (splits == 0) break;
		if (v) {
			std::ostringstream os;
			os << "Split " << splits << ", merged " << merges << "; iterating..." << std::endl;
			this->verbose(os.str());
		}
	}
	if (v) {
		std::ostringstream os;
		size_t S = _splitters.size();
		double avg = (double)(len - S) / (double)(S + 1);
		os << "Avg bucket size: " << avg << " (target: " << L << ")" << std::endl;
		this->verbose(os.str());
	}
}

template <typename TStr>
bool KarkkainenBlockwiseSA<TStr>::tieBreakingLcp(uint32_t a, uint32_t b, uint32_t& lcp,
                                                 bool& lcpInexact) {
	const TStr& t = this->text();
	uint32_t len = (uint32_t)t.length();
	const DifferenceCoverSample<TStr>* dc = _dc.get();
	assert(dc != nullptr);
	uint32_t c = dc->tieBreakOff(a, b);
	lcpInexact = false;
	uint32_t n = 0;
	while (n < c && n < len - a && n < len - b && t[a + n] == t[b + n]) n++;
	lcp = n;
	// The end tests must precede the character reads and the rank lookup. A suffix that has ended
	// is the larger one, hence false for a and true for b.
	if (a + n == len) return false;
	if (b + n == len) return true;
	if (n == c) {
		// The comparison stopped at the tie-break offset, not at a mismatch, so the true common
		// prefix may be longer than lcp.
		lcpInexact = true;
		return dc->breakTie(a + c, b + c) < 0;
	}
	return t[a + n] < t[b + n];
}

// Works like the Z algorithm: text[j, k) is known to match the start of suffix cmp, so the Z value
// at i - j tells how much of suffix i is already known to match. This holds only if i increases
// between calls and j, k and kInexact stay with the same cmp.
template <typename TStr>
bool KarkkainenBlockwiseSA<TStr>::suffixCmp(uint32_t cmp, uint32_t i, int64_t& j, int64_t& k,
                                            bool& kInexact, const EList<uint32_t>& z) {
	const TStr& t = this->text();
	uint32_t len = (uint32_t)t.length();
	uint32_t l = 0;
	bool ret;
	if ((int64_t)i > k) {
		// Position i lies beyond the window, so an empty one is opened at i and extended below
		// from zero characters.
		k = i;
		l = 0;
		kInexact = false;
	} else {
		assert_gt((int64_t)i, j);
		uint32_t d = (uint32_t)(i - j);
		// The Z array has one entry per offset below the period; farther offsets are settled by
		// sample ranks. Without a sample every offset takes the Z path.
		if (d < _dcPeriod || _dc.get() == nullptr) {
			l = lookupSuffixZ(t, d, cmp, z);
			if ((uint64_t)i + l > len) l = len - i;
		} else {
			bool lInexact;
			ret = tieBreakingLcp(i, cmp, l, lInexact);
			// Move the window only forward. Pulling k back to i + l would make
			// the next in-phase position of a repeat longer than the period
			// re-read the whole repeat; keeping the farther window costs each
			// later position at most a tie-break offset of characters.
			if ((int64_t)i + l > k || ((int64_t)i + l == k && kInexact)) {
				j = i;
				k = (int64_t)i + l;
				kInexact = lInexact;
			}
			if (this->sanityCheck()) {
				SORT_CHECK(ret ? sstr_suf_lt(t, i, t, cmp, false) : sstr_suf_gt(t, i, t, cmp, false));
				uint32_t lcp = suffixLcp(t, i, cmp);
				SORT_CHECK(lInexact ? l <= lcp : l == lcp);
			}
			return ret;
		}
	}
	auto extend = [&]() {
		while (l < len - cmp && k < len && t[cmp + l] == t[(size_t)k]) {
			k++;
			l++;
		}
	};
	// The known match reaches exactly to k, so reading resumes there. If cmp starts ACACG and the
	// window is [10, 14), then i = 12 has Z value 2, and comparison goes on at position 14 with l
	// = 2.
	if ((int64_t)i + l == k) {
		extend();
		j = i;
		kInexact = false;
	} else if ((int64_t)i + l > k) {
		// The Z value promises more than the window covers. If the window ended at a real
		// mismatch, that mismatch also ends this match at k; if it was inexact, the characters
		// from k on must still be read.
		l = (uint32_t)(k - i);
		j = i;
		if (kInexact) {
			extend();
			kInexact = false;
		}
	}
	assert_leq(l, len - cmp);
	assert_leq((uint64_t)i + l, len);
	// Suffix i is below cmp if it has not ended and cmp either has ended or holds the larger next
	// character. The order of the tests keeps both reads inside the text.
	ret = (i + l != len) && (l == len - cmp || t[i + l] < t[cmp + l]);
	if (this->sanityCheck()) {
		SORT_CHECK(ret ? sstr_suf_lt(t, i, t, cmp, false) : sstr_suf_gt(t, i, t, cmp, false));
		uint32_t lcp = suffixLcp(t, i, cmp);
		SORT_CHECK(kInexact ? l <= lcp : l == lcp);
	}
	return ret;
}

template <typename TStr>
void KarkkainenBlockwiseSA<TStr>::nextBlock() {
	const TStr& t = this->text();
	bool v = this->verbose();
	uint32_t nsp = (uint32_t)_splitters.size();
	uint32_t b = _blockIdx;
	if (v) {
		std::ostringstream os;
		os << "Getting block " << (b + 1) << " of " << (nsp + 1) << std::endl;
		this->verbose(os.str());
	}
	assert(_built);
	assert_leq(b, nsp);
	uint32_t len = (uint32_t)t.length();
	EList<uint32_t>& blk = this->_curBlock;
	blk.clear();
	// 0xffffffff means no bound on that side: the first block has no lower splitter and the last
	// no upper one.
	uint32_t lo = 0xffffffffu, hi = 0xffffffffu;
	if (nsp == 0) {
		this->verbose("  No samples; assembling all-inclusive block\n");
		std::ostringstream msg;
		msg << "Could not allocate a master suffix-array block of " << ((uint64_t)len + 1) * 4
		    << " bytes";
		guarded(
		    [&]() {
			    if (blk.capacity() < this->bucketSz()) blk.reserveExact((size_t)len + 1);
			    blk.resize(len);
			    for (uint32_t i = 0; i < len; i++) blk[i] = i;
		    },
		    msg.str(), true);
	} else {
		if (v) {
			std::ostringstream os;
			os << "  Reserving size (" << this->bucketSz() << ") for bucket" << std::endl;
			this->verbose(os.str());
		}
		std::ostringstream msg;
		msg << "Could not allocate a suffix-array block of " << ((uint64_t)this->bucketSz() + 1) * 4
		    << " bytes";
		guarded(
		    [&]() {
			    // The bound covers a full bucket plus its closing splitter; the extra 100 absorbs
			    // a slightly oversized bucket. A block that is already large enough is reused.
			    size_t want = (size_t)this->bucketSz() + 100;
			    if (blk.null() || blk.capacity() < want) blk.reserveExact(want);
		    },
		    msg.str(), true);
		bool first = b == 0, last = b == nsp;
		// Without a difference cover the Z arrays still need a length; the
		// comparison computes offsets beyond it directly.
		uint32_t zLen = _dcPeriod != 0 ? _dcPeriod : NO_DC_Z_LEN;
		EList<uint32_t> zHi(2), zLo(2);
		{
			std::ostringstream zmsg;
			zmsg << "Could not allocate a z-array of " << (uint64_t)zLen * 4 << " bytes";
			Timer timer(std::cout, "  Calculating Z arrays time: ", v);
			this->verbose("  Calculating Z arrays\n");
			guarded(
			    [&]() {
				    if (!last) {
					    hi = _splitters[b];
					    zHi.resizeExact(zLen);
					    zHi.fillZero();
					    calcZ(t, hi, zHi, v, this->sanityCheck());
				    }
				    if (!first) {
					    lo = _splitters[b - 1];
					    zLo.resizeExact(zLen);
					    zLo.fillZero();
					    calcZ(t, lo, zLo, v, this->sanityCheck());
				    }
			    },
			    zmsg.str(), true);
		}
		// Each bound keeps its own match window; -1 makes the first position tested open a new
		// one.
		int64_t jHi = -1, kHi = -1, jLo = -1, kLo = -1;
		bool kHiInexact = false, kLoInexact = false;
		assert(blk.empty());
		{
			Timer timer(std::cout, "  Block accumulator loop time: ", v);
			this->verbose("  Entering block accumulator loop:\n");
			uint32_t chunk = (uint32_t)(((uint64_t)len + 9) / 10);
			for (uint64_t c = 0; c * chunk < len; c++) {
				if (c >= 1 && v) {
					std::ostringstream os;
					os << "  " << c * 10 << "%" << std::endl;
					this->verbose(os.str());
				}
				uint32_t end = (uint32_t)std::min<uint64_t>((c + 1) * chunk, len);
				// Positions must be visited in increasing order, since both windows only move
				// forward. Gaps are harmless, so the lower bound may be skipped for positions the
				// upper one rejects.
				for (uint32_t p = (uint32_t)(c * chunk); p < end; p++) {
					// The upper splitter is appended after sorting and the lower one closed the
					// previous block, so taking either here would hand it out twice.
					if (p == hi || p == lo) continue;
					if (hi != 0xffffffffu && !suffixCmp(hi, p, jHi, kHi, kHiInexact, zHi)) continue;
					if (lo != 0xffffffffu && suffixCmp(lo, p, jLo, kLo, kLoInexact, zLo)) continue;
					try {
						blk.push_back(p);
					} catch (std::bad_alloc&) {
						std::cerr << "Could not append element to block of "
						          << (uint64_t)blk.size() * 4 << " bytes" << std::endl;
						if (this->_passAllocFailures) throw;
						std::cerr << "Please try using a larger number of blocks by specifying a "
						             "smaller --bmax or"
						          << std::endl
						          << "a larger --bmaxdivn" << std::endl;
						throw 1;
					}
				}
			}
			this->verbose("  100%\n");
		}
	}
	if (!blk.empty()) {
		Timer timer(std::cout, "  Sorting block time: ", v);
		if (v) {
			std::ostringstream os;
			os << "  Sorting block of length " << blk.size() << std::endl;
			this->verbose(os.str());
		}
		this->qsort(blk);
	}
	// The closing entry is larger than every suffix in the block, so it goes in after the sort. It
	// also keeps a block non-empty when no position falls between two splitters.
	blk.push_back(hi != 0xffffffffu ? hi : len);
	if (v) {
		std::ostringstream os;
		os << "Returning block of " << blk.size() << std::endl;
		this->verbose(os.str());
	}
	_blockIdx++;
}
