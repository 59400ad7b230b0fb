#ifndef TOVRA_FTAB_LOOKUP_H_
#define TOVRA_FTAB_LOOKUP_H_

// The k-mer table: the rows of the suffixes that begin with a k-mer in one
// lookup. An entry above len is escaped: its complement names a pair of the
// extended table (low, high). Member definitions of Ebwt.

template <typename index_t>
template <typename TStr>
inline index_t Ebwt<index_t>::ftabSeqToInt(const TStr& seq, index_t off, bool rev) const {
	const int fc = _eh._ftabChars;
	uint32_t fi = 0;
	for (int j = 0; j < fc; j++) {
		const size_t p = rev != fw() ? (size_t)off + j : (size_t)off + fc - 1 - j;
		const int c = (int)seq[p];
		if (c > 3) return ALL_ONES;
		fi = (fi << 2) | (uint32_t)c;
	}
	return (index_t)fi;
}

// Low (pair word 0) or high (pair word 1) value of entry i.
template <typename index_t>
inline index_t Ebwt<index_t>::ftabEntry(const index_t* ftab, const index_t* eftab, index_t len,
                                        index_t ftabLen, index_t eftabLen, index_t i, int hiWord) {
	assert_lt(i, ftabLen);
	(void)ftabLen;
	(void)eftabLen;
	if (ftab[i] <= len) return ftab[i];
	const uint32_t e = (index_t)(ALL_ONES - ftab[i]);
	assert_lt(e * 2 + 1, (uint32_t)eftabLen);
	return eftab[e * 2 + hiWord];
}

template <typename index_t>
inline index_t Ebwt<index_t>::ftabHi(const index_t* ftab, const index_t* eftab, index_t len,
                                     index_t ftabLen, index_t eftabLen, index_t i) {
	return ftabEntry(ftab, eftab, len, ftabLen, eftabLen, i, 1);
}

template <typename index_t>
inline index_t Ebwt<index_t>::ftabLo(const index_t* ftab, const index_t* eftab, index_t len,
                                     index_t ftabLen, index_t eftabLen, index_t i) {
	return ftabEntry(ftab, eftab, len, ftabLen, eftabLen, i, 0);
}

template <typename index_t>
inline index_t Ebwt<index_t>::ftabHi(index_t i) const {
	return ftabHi(ftab(), eftab(), _eh._len, _eh._ftabLen, _eh._eftabLen, i);
}

template <typename index_t>
inline index_t Ebwt<index_t>::ftabLo(index_t i) const {
	return ftabLo(ftab(), eftab(), _eh._len, _eh._ftabLen, _eh._eftabLen, i);
}

template <typename index_t>
template <typename TStr>
inline bool Ebwt<index_t>::ftabLoHi(const TStr& seq, index_t off, bool rev, index_t& top,
                                    index_t& bot) const {
	const index_t fi = ftabSeqToInt(seq, off, rev);
	if (fi == ALL_ONES) return false;
	top = ftabHi(fi);
	bot = ftabLo((index_t)(fi + 1));
	return true;
}

#endif
