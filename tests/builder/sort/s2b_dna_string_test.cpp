/*
 * Fills packed strings from vectors of base codes, reads them back, and checks codes, word layout,
 * copies and reversals. The make helper returns a heap object that the tests hold in a unique_ptr,
 * and codes turns a string back into a vector for comparison. Lengths around 16 matter because one
 * word holds 16 bases.
 */
#include "s2b_dna_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> codes(const S2bDnaString& s) {
	std::vector<int> v;
	for (size_t i = 0; i < s.length(); i++) v.push_back(s.get(i));
	return v;
}

S2bDnaString* make(const std::vector<int>& c) {
	S2bDnaString* s = new S2bDnaString();
	s->resize(c.size());
	for (size_t i = 0; i < c.size(); i++) s->set(c[i], i);
	return s;
}

TEST(S2bDnaString, LayoutAndWords) {
	S2bDnaString e;
	EXPECT_EQ(0u, e.length());
	EXPECT_EQ(0u, e.nwords());
	EXPECT_EQ(nullptr, e.buf());
	std::vector<int> c(17);
	for (size_t i = 0; i < c.size(); i++) c[i] = (int)(i * 7 % 4);
	c[16] = 3;
	std::unique_ptr<S2bDnaString> s(make(c));
	EXPECT_EQ(2u, s->nwords());
	EXPECT_EQ(3u, s->buf()[1] & 3);  // base 16 in the low bits of word 1
	EXPECT_EQ(c, codes(*s));
	s->set(1, 16);  // replaces, not ORs
	EXPECT_EQ(1, s->get(16));
	EXPECT_EQ(1, (int)get_uint8(*s, 16));
	S2bDnaString copy;
	copy.install(s->buf(), s->length());
	EXPECT_EQ(codes(*s), codes(copy));
	copy.install(nullptr, 0);
	// Installing a null buffer of length 0 keeps the 17 bases already there.
	EXPECT_EQ(17u, copy.length());
	s->resize(0);
	EXPECT_EQ(nullptr, s->buf());
}

TEST(S2bDnaString, Reverse) {
	for (size_t n : {0, 1, 2, 15, 16, 17, 33}) {
		std::vector<int> c(n);
		for (size_t i = 0; i < n; i++) c[i] = (int)((i * 5 + 1) % 4);
		std::unique_ptr<S2bDnaString> s(make(c));
		s->reverse();
		EXPECT_EQ(std::vector<int>(c.rbegin(), c.rend()), codes(*s)) << n;
		if (n >= 3) {
			std::unique_ptr<S2bDnaString> w(make(c));
			w->reverseWindow(1, n - 2);
			std::vector<int> want = c;
			std::reverse(want.begin() + 1, want.end() - 1);
			EXPECT_EQ(want, codes(*w)) << n;
			// An empty window at the end and a window of one base must both change nothing.
			w->reverseWindow(n, 0);
			w->reverseWindow(0, 1);
			EXPECT_EQ(want, codes(*w));
		}
	}
}

}  // namespace
