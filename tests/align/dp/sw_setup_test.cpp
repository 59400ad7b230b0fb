// The DP aligner's read and window setup: windows fetched from the packed
// reference against base-by-base lookups (overhangs and reference gaps
// as N), the N count of the leading positions, and the problem members.

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <memory>

#include "reference/ref_fixture.h"
#include "ref_write.h"
#include "reference.h"
#include "sw_setup.h"

namespace {

// Exposes the problem members for checking.
class SetupProbe : public SwSetup {
public:
	using SwSetup::cural_;
	using SwSetup::fwStrand_;
	using SwSetup::maxReadGaps_;
	using SwSetup::maxRefGaps_;
	using SwSetup::nCeil_;
	using SwSetup::phase_;
	using SwSetup::profI16FwBuilt_;
	using SwSetup::profU8RcBuilt_;
	using SwSetup::qu_;
	using SwSetup::rd_;
	using SwSetup::rdEnd_;
	using SwSetup::rdi_;
	using SwSetup::rf_;
	using SwSetup::rfEnd_;
	using SwSetup::rfi_;
};

Scoring makeScoring() {
	SimpleFunc scoreMin, nCeil, intron;
	scoreMin.init(SIMPLE_FUNC_LINEAR, 0.0, -0.2);
	nCeil.init(SIMPLE_FUNC_LINEAR, 0.0, 0.15);
	intron.init(SIMPLE_FUNC_LOG, -8.0, 1.0);
	return Scoring(0, COST_MODEL_QUALITY, 6, 2, scoreMin, nCeil, COST_MODEL_CONSTANT, 1, false,
	               5, 5, 3, 3, 4, 0, 3, &intron);
}

SwSetup::DnaStr dna(const char* s) {
	SwSetup::DnaStr d;
	d.installChars(s, strlen(s));
	return d;
}

SwSetup::QualStr qual(const char* s) {
	SwSetup::QualStr q;
	q.install(s);
	return q;
}

class SwSetupRef : public ScratchDir {
protected:
	void SetUp() override {
		ScratchDir::SetUp();
		// ref0: 30 bases, a gap of 6 Ns, 24 bases (60 positions); ref1: 12.
		FastaInputs in({">r0\nACGTACGTAAACCCGGGTTTACGTTGCAAC" "NNNNNN"
		                "GATTACAGATTACAGGGCCCAATT\n>r1\nTTTTGGGGCCCC\n"});
		EList<RefRecord> szs;
		szsFromFasta(in.list(), path("idx"), false, RefReadInParams(false, 0, false, false), szs, false);
		ref_.reset(new BitPairReference(path("idx")));
		rdFw_ = dna("ACGTACGTAC");
		rdRc_ = dna("GTACGTACGT");
		quFw_ = qual("IIIIIIIIII");
		quRc_ = qual("JJJJJJJJJJ");
	}

	int oracle(uint32_t tidx, int64_t off) const {
		if (off < 0 || off >= (int64_t)ref_->approxLen(tidx)) return 4;
		return ref_->getBase(tidx, (uint64_t)off);
	}

	std::unique_ptr<BitPairReference> ref_;
	SwSetup::DnaStr rdFw_, rdRc_;
	SwSetup::QualStr quFw_, quRc_;
};

TEST_F(SwSetupRef, FetchedWindowMatchesBaseLookups) {
	ASSERT_EQ(60u, ref_->approxLen(0));
	struct Case {
		uint32_t tidx;
		int64_t refl, refr;
		size_t upto;
	};
	const Case cases[] = {
	    {0, -3, 6, 5},     // left overhang
	    {0, 52, 64, 100},  // right overhang, upto past the window
	    {0, -20, -11, 4},  // entirely left of the reference
	    {0, 61, 70, 20},   // entirely right of it
	    {0, 25, 40, 16},   // across the reference gap
	    {0, 0, 59, 0},     // the whole reference, nothing counted
	    {0, 0, 58, 60},    // the extra position is the last base
	    {1, -2, 13, 16},   // both ends at once
	    {1, 5, 5, 2},      // one column
	};
	Scoring sc = makeScoring();
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << c.tidx << ":" << c.refl << ".." << c.refr);
		SetupProbe s;
		s.initRead(rdFw_, rdRc_, quFw_, quRc_, 0, rdFw_.length(), sc);
		DPRect rect;
		rect.refl = rect.refl_pretrim = c.refl;
		rect.refr = rect.refr_pretrim = c.refr;
		int64_t refLen = ref_->approxLen(c.tidx);
		size_t nsUpto = 12345;
		size_t n = s.fetchRefWindow(*ref_, c.tidx, rect, refLen, c.upto, nsUpto);
		ASSERT_EQ((size_t)(c.refr - c.refl + 2), n);
		size_t ns = 0;
		for (size_t i = 0; i < n; i++) {
			int code = oracle(c.tidx, c.refl + (int64_t)i);
			EXPECT_EQ(1 << code, (int)s.rf_[i]) << "position " << i;
			if (i < c.upto && code == 4) ns++;
		}
		EXPECT_EQ(ns, nsUpto);
	}
}

TEST_F(SwSetupRef, WindowOverhangWorkedCase) {
	Scoring sc = makeScoring();
	SetupProbe s;
	s.initRead(rdFw_, rdRc_, quFw_, quRc_, 0, 10, sc);
	DPRect rect;
	rect.refl = -3;
	rect.refr = 6;
	size_t nsUpto = 0;
	EXPECT_EQ(11u, s.fetchRefWindow(*ref_, 0, rect, 60, 5, nsUpto));
	EXPECT_EQ(3u, nsUpto);  // the overhang; positions 0 and 1 are A, C
	const uint8_t expect[] = {16, 16, 16, 1, 2, 4, 8, 1, 2, 4, 8};
	for (size_t i = 0; i < 11; i++) EXPECT_EQ(expect[i], s.rf_[i]) << i;
}

TEST_F(SwSetupRef, ReadAndProblemMembers) {
	Scoring sc = makeScoring();
	SetupProbe s;
	s.profI16FwBuilt_ = s.profU8RcBuilt_ = true;
	// Rows are a slice; the N ceiling and gap budgets follow the whole read.
	s.initRead(rdFw_, rdRc_, quFw_, quRc_, 2, 7, sc);
	EXPECT_FALSE(s.profI16FwBuilt_);
	EXPECT_FALSE(s.profU8RcBuilt_);
	EXPECT_EQ(sc.nCeil.f<int>(10.0), s.nCeil_);
	EXPECT_EQ(2u, s.rdi_);
	EXPECT_EQ(7u, s.rdEnd_);

	uint8_t win[8] = {1, 2, 4, 8, 16, 1, 2, 4};
	DPRect rect;
	s.setRefProblem(false, 0, rect, win, 1, 6, 60, sc, -12, true, 100, 3, true, true);
	EXPECT_EQ(1, s.phase_);
	EXPECT_FALSE(s.fwStrand_);
	EXPECT_EQ(&rdRc_, s.rd_);
	EXPECT_EQ(&quRc_, s.qu_);
	EXPECT_EQ(win, s.rf_);
	EXPECT_EQ(1u, s.rfi_);
	EXPECT_EQ(6u, s.rfEnd_);
	EXPECT_EQ(0u, s.cural_);
	EXPECT_EQ((size_t)sc.maxReadGaps(-12, 10), s.maxReadGaps_);
	EXPECT_EQ((size_t)sc.maxRefGaps(-12, 10), s.maxRefGaps_);

	s.setRefProblem(true, 0, rect, win, 0, 8, 60, sc, -12, true, 100, 3, true, true);
	EXPECT_EQ(&rdFw_, s.rd_);
	EXPECT_EQ(&quFw_, s.qu_);
}

}  // namespace
