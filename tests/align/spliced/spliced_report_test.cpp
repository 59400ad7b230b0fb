// Reporting of full-length hits: alignment results whose CIGAR and MD:Z walk
// back over the reference on both strands and with soft trims, the coverage
// and score rules, redundant hits, and the second-mate slot of a pair whose
// first mate failed the filters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "align/core/cigar_walk_check.h"
#include "align/spliced/index_oracle_fixture.h"
#include "aln_sink.h"
#include "stacked_aln.h"

namespace {

class FixedMapq : public Mapq {
public:
	int64_t mapq(const AlnSetSumm&, const AlnFlags&, bool, size_t, size_t, char*) const override {
		return 42;
	}
};

// A designed alignment: placement, trims and the events inside the aligned
// part, with the read it implies.
struct Design {
	bool fw;
	uint32_t toff, len, t5, t3;
	std::vector<uint32_t> mms;  // hit positions of mismatches
	uint32_t delAt = 0;         // hit position of a one-base deletion (0: none)
	uint32_t insAt = 0;         // hit position of a one-base insertion (0: none)
	uint32_t splAt = 0;         // hit position after an intron of splLen (0: none)
	uint32_t splLen = 0;
};

class ReportTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		std::mt19937 rng(31);
		genome_ = new IndexedGenome({{"g", randomSeq(rng, 6000)}}, 6, false);
	}
	static void TearDownTestSuite() { delete genome_; }

	ReportTest() {
		names_.push_back("g");
		lens_.push_back(6000);
		char tmpl[] = "/tmp/tovra_report_XXXXXX";
		const int fd = mkstemp(tmpl);
		EXPECT_GE(fd, 0);
		close(fd);
		path_ = tmpl;
		obuf_.reset(new OutFileBuf(path_, false));
		oq_.reset(new OutputQueue(*obuf_, false, 1, false));
		bool f = false;
		samc_.reset(new SamConfig(names_, lens_, true, false, false, "tovra", "tovra", "0.1.0-beta",
		                          "cmd", "", RNA_STRANDNESS_NONE, f, f, f, f, f, f, f, f, f, f, f,
		                          f, f, f, f, f, f, f, true, f, f, f, f, f, f, f, f, f, f, f, f, f,
		                          f, f, f, f, f, f));
		sink_.reset(new AlnSinkSam(*oq_, *samc_, names_, false, nullptr));
		rp_.reset(new ReportingParams(5, 0, 0, false, true, true));
		wrap_.reset(new AlnSinkWrap(*sink_, *rp_, mapq_, 1));
	}
	~ReportTest() override {
		wrap_.reset();
		unlink(path_.c_str());
	}

	// Builds the read the design implies into rd and the hit into h.
	void build(const Design& d, Read& rd, GenomeHit<uint32_t>& h, std::mt19937& rng,
	           int64_t score = -6, double splicescore = 0.0) {
		const std::string& g = genome_->seq(0);
		std::string aligned;
		EditList ed;
		uint32_t rf = d.toff;
		for (uint32_t p = 0; p < d.len; p++) {
			if (d.splAt != 0 && p == d.splAt) {
				ed.push_back(Edit(p, 0, 0, EDIT_TYPE_SPL, d.splLen, SPL_FW, false));
				rf += d.splLen;
			}
			if (d.delAt != 0 && p == d.delAt) {
				ed.push_back(Edit(p, g[rf], '-', EDIT_TYPE_READ_GAP, true));
				rf++;
			}
			if (d.insAt != 0 && p == d.insAt) {
				const char c = "ACGT"[rng() % 4];
				ed.push_back(Edit(p, '-', c, EDIT_TYPE_REF_GAP, true));
				aligned += c;
				continue;
			}
			char c = g[rf];
			for (uint32_t m : d.mms) {
				if (m == p) {
					c = c == 'A' ? 'G' : 'A';
					ed.push_back(Edit(p, g[rf], c, EDIT_TYPE_MM, true));
				}
			}
			aligned += c;
			rf++;
		}
		const std::string strand = randomSeq(rng, d.t5) + aligned + randomSeq(rng, d.t3);
		makeRead(rd, d.fw ? strand : revcomp(strand));
		h.init(d.fw, d.t5, d.len, d.t5, d.t3, 0, d.toff, al_->_sharedVars, &ed, score, splicescore);
	}

	// CIGAR and MD:Z of a result, walked back over the genome.
	void expectWalksBack(const AlnRes& res, const Read& rd, size_t t5p, size_t t3p) {
		StackedAln st;
		res.initStacked(rd, st);
		st.leftAlign(false);
		st.buildCigar(false);
		st.buildMdz();
		AlnSink::TextBuf c, m;
		st.writeCigar(&c, nullptr);
		st.writeMdz(&m, nullptr);
		const std::string cigar(c.toZBuf()), mdz(m.toZBuf());
		const std::string seq = res.fw() ? letters(rd.patFw) : letters(rd.patRc);
		std::string why;
		EXPECT_GE(checkAgainstReference(genome_->seq(0), (size_t)res.refoff(), seq, cigar, mdz, why),
		          0)
		    << why << " " << cigar << " " << mdz;
		// Soft clips sit where the trims are, in reference order.
		const size_t left = res.fw() ? t5p : t3p, right = res.fw() ? t3p : t5p;
		const std::string l = std::to_string(left) + "S", r = std::to_string(right) + "S";
		if (left > 0) {
			EXPECT_EQ(l, cigar.substr(0, l.size()));
		}
		if (right > 0) {
			EXPECT_EQ(r, cigar.substr(cigar.size() - r.size()));
		}
	}

	void startRead(const Read& r1, const Read* r2 = nullptr) {
		wrap_->nextRead(&r1, r2, 1, true);
	}
	const EList<AlnRes>& unp(int mate) {
		const EList<AlnRes>* rs = nullptr;
		if (mate == 1) {
			wrap_->getUnp1(rs);
		} else {
			wrap_->getUnp2(rs);
		}
		return *rs;
	}

	static IndexedGenome* genome_;
	Scoring sc_ = defaultScoring();
	// The aligner before the collector: kept results borrow its edit pool.
	std::unique_ptr<Aligner> al_{new Aligner(genome_->global(), false)};
	EList<std::string> names_;
	EList<size_t> lens_;
	std::string path_;
	std::unique_ptr<OutFileBuf> obuf_;
	std::unique_ptr<OutputQueue> oq_;
	std::unique_ptr<SamConfig> samc_;
	std::unique_ptr<AlnSinkSam> sink_;
	std::unique_ptr<ReportingParams> rp_;
	FixedMapq mapq_;
	std::unique_ptr<AlnSinkWrap> wrap_;
	SearchCounters ctr_;
	ReportingMetrics met_;
};
IndexedGenome* ReportTest::genome_ = nullptr;

TEST_F(ReportTest, ResultsWalkBackOverTheReference) {
	std::mt19937 rng(8);
	const std::vector<Design> designs = {
	    {true, 100, 50, 0, 0, {}},
	    {false, 100, 50, 0, 0, {}},
	    {true, 200, 44, 3, 3, {5, 30}},
	    {false, 200, 44, 3, 3, {5, 30}},
	    {true, 300, 54, 2, 4, {1, 40}, 20, 0, 0, 0},
	    {false, 300, 54, 4, 2, {1, 40}, 0, 25, 0, 0},
	    {true, 1000, 60, 0, 5, {50}, 0, 0, 30, 800},
	    {false, 1000, 60, 5, 0, {10}, 0, 0, 30, 800},
	};
	for (size_t i = 0; i < designs.size(); i++) {
		const Design& d = designs[i];
		SCOPED_TRACE(testing::Message() << "design " << i);
		Read rd;
		GenomeHit<uint32_t> h;
		build(d, rd, h, rng);
		ASSERT_TRUE(h.repOk(rd, genome_->ref()));
		al_->initRead(&rd, false, false, -30, 30, false);
		startRead(rd);
		EXPECT_FALSE(al_->redundant(*wrap_, 0, h));
		al_->reportHit(sc_, genome_->global(), genome_->ref(), *wrap_, 0, h);
		ASSERT_EQ(1u, unp(1).size());
		const AlnRes& res = unp(1)[0];
		EXPECT_EQ(Coord(0, d.toff, d.fw), res.refcoord());
		EXPECT_EQ(-6, res.score().score());
		EXPECT_EQ(d.splAt != 0, res.spliced());
		// The read's 5' end is the hit's 3' end on the reverse strand.
		const size_t t5p = d.fw ? d.t5 : d.t3, t3p = d.fw ? d.t3 : d.t5;
		EXPECT_EQ(t5p, res.trimmed5p(true));
		EXPECT_EQ(t3p, res.trimmed3p(true));
		expectWalksBack(res, rd, t5p, t3p);
		// The hit itself is unchanged.
		EXPECT_EQ(d.t5, h.rdoff());
		EXPECT_TRUE(h.repOk(rd, genome_->ref()));
		wrap_->finishRead(nullptr, nullptr, false, false, true, true, true, true, true, true, true,
		                  true, true, ctr_.rnd, met_, ctr_.prm, sc_, true, false);
	}
}

TEST_F(ReportTest, OnlyHitsSpanningTheReadAtTheMinimumScore) {
	std::mt19937 rng(9);
	Read rd;
	GenomeHit<uint32_t> h;
	build({true, 500, 44, 3, 3, {}}, rd, h, rng, -30);
	al_->initRead(&rd, false, false, -30, 30, false);
	startRead(rd);
	SharedTempVars<uint32_t>& sv = al_->_sharedVars;
	struct Case {
		const char* name;
		uint32_t rdoff, len, t5, t3;
		int64_t score;
		bool reported;
	};
	const std::vector<Case> cases = {
	    {"offset past the 5' trim", 4, 43, 3, 3, -30, false},
	    {"short of the read", 3, 43, 3, 3, -30, false},
	    {"longer than the read", 3, 45, 3, 3, -30, false},
	    {"offset below the 5' trim", 2, 44, 3, 3, -30, false},
	    {"one below the minimum score", 3, 44, 3, 3, -31, false},
	    {"at the minimum score", 3, 44, 3, 3, -30, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		GenomeHit<uint32_t> x;
		x.init(true, c.rdoff, c.len, c.t5, c.t3, 0, 500, sv, nullptr, c.score, 0.0);
		const size_t before = unp(1).size();
		al_->reportHit(sc_, genome_->global(), genome_->ref(), *wrap_, 0, x);
		EXPECT_EQ(before + (c.reported ? 1 : 0), unp(1).size());
	}
}

TEST_F(ReportTest, RedundantHitsAreFoundAlsoWithTrimsAndEdits) {
	std::mt19937 rng(10);
	for (bool fw : {true, false}) {
		SCOPED_TRACE(fw);
		Read rd;
		GenomeHit<uint32_t> h;
		build({fw, 700, 45, 3, 2, {4, 20}}, rd, h, rng);
		al_->initRead(&rd, false, false, -30, 30, false);
		startRead(rd);
		ASSERT_FALSE(al_->redundant(*wrap_, 0, h));
		al_->reportHit(sc_, genome_->global(), genome_->ref(), *wrap_, 0, h);
		GenomeHit<uint32_t> again(h);
		EXPECT_TRUE(al_->redundant(*wrap_, 0, again));
		EXPECT_EQ(1u, unp(1).size());
		// One edit elsewhere at the same place is another alignment.
		EditList ed = h.edits();
		ed[1].pos = 21;
		GenomeHit<uint32_t> other;
		other.init(fw, 3, 45, 3, 2, 0, 700, al_->_sharedVars, &ed, -6, 0.0);
		EXPECT_FALSE(al_->redundant(*wrap_, 0, other));
		wrap_->finishRead(nullptr, nullptr, false, false, true, true, true, true, true, true, true,
		                  true, true, ctr_.rnd, met_, ctr_.prm, sc_, true, false);
	}
}

TEST_F(ReportTest, SpliceScoreEntersTruncatedTowardZero) {
	std::mt19937 rng(12);
	for (const auto& c : std::vector<std::pair<double, int64_t> >{{12.7, 12}, {-3.9, -3}}) {
		Read rd;
		GenomeHit<uint32_t> h;
		build({true, 900, 40, 0, 0, {}}, rd, h, rng, -6, c.first);
		al_->initRead(&rd, false, false, -30, 30, false);
		startRead(rd);
		al_->reportHit(sc_, genome_->global(), genome_->ref(), *wrap_, 0, h);
		ASSERT_EQ(1u, unp(1).size());
		EXPECT_EQ(c.second, unp(1)[0].score().splicescore());
		wrap_->finishRead(nullptr, nullptr, false, false, true, true, true, true, true, true, true,
		                  true, true, ctr_.rnd, met_, ctr_.prm, sc_, true, false);
	}
}

// A pair whose mate 1 failed the filters: mate 2 is searched alone in the
// first slot of the aligner and reported, and checked for redundancy, as
// mate 2.
TEST_F(ReportTest, SecondMateAloneReportsOnceInTheSecondSlot) {
	std::mt19937 rng(13);
	Read m1, m2;
	GenomeHit<uint32_t> h;
	build({false, 1500, 50, 0, 0, {7}}, m2, h, rng);
	makeRead(m1, "NNNNNNNNNN");
	startRead(m1, &m2);
	al_->initRead(&m2, false, false, -30, 30, true);
	for (int k = 0; k < 2; k++) {
		GenomeHit<uint32_t> same(h);
		if (!al_->redundant(*wrap_, 0, same)) {
			al_->reportHit(sc_, genome_->global(), genome_->ref(), *wrap_, 0, same);
		}
	}
	EXPECT_TRUE(unp(1).empty());
	ASSERT_EQ(1u, unp(2).size());
	EXPECT_EQ(-6, wrap_->bestUnp2());
	EXPECT_EQ(-6, al_->bestUnp(*wrap_, 0));
	EXPECT_EQ(1u, al_->sinkMate(0));
	EXPECT_EQ(&unp(2), &al_->unpList(*wrap_, 0));
	// Without the flag, a single read reports as mate 1.
	al_->initRead(&m2, false, false, -30, 30, false);
	EXPECT_EQ(0u, al_->sinkMate(0));
	EXPECT_EQ(&unp(1), &al_->unpList(*wrap_, 0));
}

}  // namespace
