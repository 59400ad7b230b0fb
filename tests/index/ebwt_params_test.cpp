// Index parameters: derived sizes, the sample-rate override, printing and
// the refusal of parameters that cannot be represented.
#include <gtest/gtest.h>

#include <sstream>

#include "ebwt_params.h"

namespace {

// The 32-bit and 16-bit forms share the same formulas, but entry sizes and the room in a side
// depend on the word type.
TEST(EbwtParams, WorkedExamples) {
	EbwtParams<uint32_t> g(1000, 6, 4, 10, false, false);
	EXPECT_EQ(g._bwtLen, 1001u);
	// 1000 characters at four per byte fill 250 bytes; the transform has one character more and
	// needs 251.
	EXPECT_EQ(g._sz, 250u);
	EXPECT_EQ(g._bwtSz, 251u);
	EXPECT_EQ(g._fileOffRate, 4);
	// The low 4 bits are clear, so masking a row with it gives the nearest sampled row at or
	// below.
	EXPECT_EQ(g._offMask, 0xfffffff0u);
	EXPECT_EQ(g._eftabLen, 20u);
	EXPECT_EQ(g._eftabSz, 80u);
	// 4^10 + 1 entries, at 4 bytes each.
	EXPECT_EQ(g._ftabLen, 1048577u);
	EXPECT_EQ(g._ftabSz, 4194308u);
	// One sample for every 16 of the 1001 rows, rounded up: 63.
	EXPECT_EQ(g._offsLen, 63u);
	EXPECT_EQ(g._offsSz, 252u);
	EXPECT_EQ(g._lineSz, 64u);
	EXPECT_EQ(g.sideSz(), 64u);
	// 48 of a side's 64 bytes hold characters, four per byte, which makes 192.
	EXPECT_EQ(g._sideBwtSz, 48u);
	EXPECT_EQ(g.sideBwtLen(), 192u);
	// 251 / 48 rounded up is 6 sides, and 6 * 64 = 384 bytes in total.
	EXPECT_EQ(g._numSides, 6u);
	EXPECT_EQ(g._numLines, 6u);
	EXPECT_EQ(g._ebwtTotLen, 384u);
	EXPECT_EQ(g._ebwtTotSz, 384u);
	EXPECT_TRUE(g.repOk());

	EbwtParams<uint16_t> l(1000, 6, 3, 6, false, false);
	EXPECT_EQ(l._offMask, 0xfff8);
	EXPECT_EQ(l._eftabSz, 24);
	EXPECT_EQ(l._ftabLen, 4097);
	EXPECT_EQ(l._ftabSz, 8194);
	EXPECT_EQ(l._offsLen, 126);
	EXPECT_EQ(l._offsSz, 252);
	EXPECT_EQ(l._sideBwtSz, 56);
	EXPECT_EQ(l.sideBwtLen(), 224);
	EXPECT_EQ(l._numSides, 5);
	EXPECT_EQ(l._ebwtTotLen, 320);

	EbwtParams<uint16_t> w(65280, 6, 3, 6, false, false);
	EXPECT_EQ(w._bwtLen, 65281);
	EXPECT_EQ(w._bwtSz, 16321);
	EXPECT_EQ(w._offsLen, 8161);
	EXPECT_EQ(w._offsSz, 16322);
	// 16321 / 56 is a little over 291, so 292 sides are needed.
	EXPECT_EQ(w._numSides, 292);
	EXPECT_EQ(w._ebwtTotLen, 18688);
}

TEST(EbwtParams, SmallLengthsAndSampling) {
	// The lengths straddle the rounding steps: 4 starts a new transform byte, 16 a second sample.
	// Length 188 fills exactly the 48 bytes of one side, and 192 needs a second side.
	struct Case {
		uint32_t len;
		int offRate;
		uint32_t sz, bwtSz, offsLen, numSides;
	} cases[] = {
	    {0, 4, 0, 1, 1, 1},  {3, 4, 1, 1, 1, 1},     {4, 4, 1, 2, 1, 1},
	    {15, 4, 4, 4, 1, 1}, {16, 4, 4, 5, 2, 1},    {188, 0, 47, 48, 189, 1},
	    {192, 0, 48, 49, 193, 2},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.len);
		EbwtParams<uint32_t> p(c.len, 6, c.offRate, 10, false, false);
		EXPECT_EQ(p._sz, c.sz);
		EXPECT_EQ(p._bwtSz, c.bwtSz);
		EXPECT_EQ(p._offsLen, c.offsLen);
		EXPECT_EQ(p._numSides, c.numSides);
		EXPECT_EQ(p._ebwtTotLen, 64 * c.numSides);
	}
	EXPECT_EQ(EbwtParams<uint32_t>(10, 6, 0, 10, false, false)._offMask, 0xffffffffu);
	EXPECT_EQ(EbwtParams<uint16_t>(10, 6, 0, 6, false, false)._offMask, 0xffff);
	// 16-bit sides hold 56 bytes of characters: 223 characters fit one side.
	EXPECT_EQ(EbwtParams<uint16_t>(223, 6, 3, 6, false, false)._numSides, 1);
	EXPECT_EQ(EbwtParams<uint16_t>(224, 6, 3, 6, false, false)._numSides, 2);
}

TEST(EbwtParams, SetOffRateChangesOnlySampling) {
	EbwtParams<uint32_t> p(1000, 6, 4, 10, false, true);
	EbwtParams<uint32_t> q = p;
	// A rate of 5 keeps one row in 32: 1001 / 32 rounds up to 32 samples, or 128 bytes. The rate
	// the index was built with stays in _fileOffRate.
	q.setOffRate(5);
	EXPECT_EQ(q._offMask, 0xffffffe0u);
	EXPECT_EQ(q._offsLen, 32u);
	EXPECT_EQ(q._offsSz, 128u);
	EXPECT_EQ(q._fileOffRate, 4);
	EXPECT_EQ(q.offRate(), 5);
	EXPECT_EQ(q._ebwtTotLen, p._ebwtTotLen);
	EXPECT_EQ(q._ftabLen, p._ftabLen);
	EXPECT_TRUE(q._entireReverse);
}

TEST(EbwtParams, Print) {
	std::ostringstream o;
	// print returns the stream, and the 17 shows that it is back in decimal after the hexadecimal
	// mask; otherwise it would appear as 11.
	EbwtParams<uint16_t>(1000, 6, 3, 6, true, false).print(o) << 17;
	const std::string s = o.str();
	EXPECT_EQ(s.find("Headers:\n    len: 1000\n    bwtLen: 1001\n    sz: 250\n"), 0u);
	EXPECT_NE(s.find("\n    offMask: 0xfff8\n    ftabChars: 6\n"), std::string::npos);
	EXPECT_NE(s.find("\n    sideBwtSz: 56\n"), std::string::npos);
	EXPECT_NE(s.find("\n    ebwtTotSz: 320\n    color: 1\n    reverse: 0\n17"), std::string::npos);
	EXPECT_EQ(s.find("fileOffRate"), std::string::npos);
}

TEST(EbwtParams, RefusesWhatItCannotRepresent) {
	// Each shape breaks one limit. A k-mer of 15 needs (4^15 + 1) * 4 bytes, which is more than 32
	// bits can count, and 40000 unsampled characters need 40001 * 2 bytes, too many for 16 bits.
	struct Case {
		const char* what;
		uint32_t len;
		int lineRate, offRate, ftabChars;
		bool wide;
	} cases[] = {
	    {"line rate 7", 100, 7, 4, 10, true},
	    {"line rate 3", 100, 3, 4, 10, true},
	    {"k-mer 0", 100, 6, 4, 0, true},
	    {"k-mer 17", 100, 6, 4, 17, true},
	    {"k-mer 15 on 32 bits", 100, 6, 4, 15, true},
	    {"k-mer 8 on 16 bits", 100, 6, 3, 8, false},
	    {"negative offRate", 100, 6, -1, 10, true},
	    {"offRate 32", 100, 6, 32, 10, true},
	    {"len near 2^32", 0xfffffffdu, 6, 0, 10, true},
	    {"len + 2^offRate overflows", 0xfffffff0u, 6, 4, 10, true},
	    {"len 65535 on 16 bits", 65535, 6, 3, 6, false},
	    {"16-bit samples overflow", 40000, 6, 0, 6, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// Capturing starts anew for each case, and reading the text below ends it, so every
		// refusal must print its own error.
		testing::internal::CaptureStderr();
		if (c.wide) {
			EXPECT_THROW(EbwtParams<uint32_t>(c.len, c.lineRate, c.offRate, c.ftabChars, false, false),
			             int);
		} else {
			EXPECT_THROW(EbwtParams<uint16_t>((uint16_t)c.len, c.lineRate, c.offRate, c.ftabChars,
			                                  false, false),
			             int);
		}
		EXPECT_NE(testing::internal::GetCapturedStderr().find("Error"), std::string::npos);
	}
	// The largest representable shapes still build.
	EXPECT_NO_THROW(EbwtParams<uint32_t>(100, 6, 4, 14, false, false));
	EXPECT_NO_THROW(EbwtParams<uint16_t>(100, 6, 3, 7, false, false));
	// 65534 + 1 = 65535 is the largest length a 16-bit word holds.
	EXPECT_NO_THROW(EbwtParams<uint16_t>(65534, 6, 3, 6, false, false));
	// Adding 2^4 gives 0xffffffff, which just fits; one character more would overflow.
	EXPECT_NO_THROW(EbwtParams<uint32_t>(0xffffffefu, 6, 4, 10, false, false));
}

}  // namespace
