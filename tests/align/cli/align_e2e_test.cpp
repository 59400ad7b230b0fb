// tovra-align end to end: a generated genome with genes (several
// chromosomes, introns on both strands, a duplicated segment) and reads
// simulated from its transcripts with known truth, through the real
// programs. An independent checker rebuilds the reference of every aligned
// record from POS, CIGAR and MD:Z; pairs, filters, reporting switches,
// splice-site files, threads and the summary are checked against the SAM.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "align_cli_util.h"
#include "sam_records.h"
#include "cigar_blocks.h"
#include "rnaseq_sim.h"

using namespace aligncli;
using namespace rnasim;

namespace {

bool hasN(const Rec& r) { return r.cigar.find('N') != std::string::npos; }

// Primary records by (name, mate).
std::map<std::pair<std::string, int>, Rec> primaries(const std::vector<Rec>& v) {
	std::map<std::pair<std::string, int>, Rec> m;
	for (const Rec& r : v) {
		if (!r.secondary()) {
			EXPECT_TRUE(m.emplace(std::make_pair(r.qname, r.mate()), r).second)
			    << "two primaries for " << r.qname;
		}
	}
	return m;
}

// A splice-site file's records as a set of lines.
std::set<std::string> siteLines(const std::string& text) {
	std::set<std::string> s;
	for (const std::string& l : lines(text)) s.insert(l);
	return s;
}

// The same without the strand column (a non-canonical site is written ".").
std::set<std::string> sitePlaces(const std::set<std::string>& sites) {
	std::set<std::string> s;
	for (const std::string& l : sites) s.insert(l.substr(0, l.rfind('\t')));
	return s;
}

std::string designedSites(const SimGenome& g) {
	std::ostringstream os;
	for (const Intron& in : g.introns()) {
		os << g.names[in.ref] << "\t" << (in.start - 1) << "\t" << in.end << "\t"
		   << (in.minus ? '-' : '+') << "\n";
	}
	return os.str();
}

bool samtoolsPresent() { return system("command -v samtools > /dev/null 2>&1") == 0; }

class AlignE2E : public testing::Test {
protected:
	static void SetUpTestSuite() {
		s_ = new Scratch();
		GenomeParams gp;
		gp.seed = 11;
		gp.totalBases = 900000;
		gp.numSeqs = 3;
		gp.maxIntron = 20000;
		gp.duplicatedSegment = 20000;
		g_ = new SimGenome(makeGenome(gp));
		writeFasta(*g_, s_->path("genome.fa"));
		ok_ = s_->buildIndex(s_->path("genome.fa"), "idx");
		ReadParams up;
		up.seed = 5;
		up.count = 2000;
		unp_ = new SimReads(simulateReads(*g_, up));
		writeFastq(unp_->mate1, s_->path("unp.fq"));
		ReadParams pp;
		pp.seed = 6;
		pp.count = 1000;
		pp.paired = true;
		pairs_ = new SimReads(simulateReads(*g_, pp));
		writeFastq(pairs_->mate1, s_->path("p_1.fq"));
		writeFastq(pairs_->mate2, s_->path("p_2.fq"));
	}
	static void TearDownTestSuite() {
		delete unp_;
		delete pairs_;
		delete g_;
		delete s_;
	}
	void SetUp() override { ASSERT_TRUE(ok_); }

	static Outcome align(const std::string& args, int seconds = 600) {
		return s_->align("-x idx " + args, seconds);
	}
	// Runs and returns the SAM text, expecting success.
	static std::string sam(const std::string& args, const std::string& out, Outcome* o = nullptr) {
		Outcome r = align(args + " -S " + out);
		EXPECT_EQ(0, r.status) << args << "\n" << r.err;
		if (o != nullptr) *o = r;
		return readAll(s_->path(out));
	}
	static void checkAll(const std::vector<Rec>& v, const char* what) {
		size_t bad = 0;
		for (const Rec& r : v) {
			std::string e = checkRecord(r, g_->names, g_->seqs);
			if (!e.empty() && bad++ < 5) ADD_FAILURE() << what << ": " << r.qname << " " << r.cigar << ": " << e;
		}
		EXPECT_EQ(0u, bad) << what;
	}
	static void samtoolsAccepts(const std::string& file) {
		if (!samtoolsPresent()) {
			std::cout << "samtools is not installed (scripts/install-deps); check skipped\n";
			return;
		}
		Outcome q = s_->sh("samtools quickcheck -v " + file);
		EXPECT_EQ(0, q.status) << q.out << q.err;
		Outcome v = s_->sh("samtools view -h " + file + " > /dev/null");
		EXPECT_EQ(0, v.status) << v.err;
		EXPECT_EQ("", v.err) << file;
	}

	static Scratch* s_;
	static SimGenome* g_;
	static SimReads* unp_;
	static SimReads* pairs_;
	static bool ok_;
};

Scratch* AlignE2E::s_ = nullptr;
SimGenome* AlignE2E::g_ = nullptr;
SimReads* AlignE2E::unp_ = nullptr;
SimReads* AlignE2E::pairs_ = nullptr;
bool AlignE2E::ok_ = false;

// Counts from the summary line that ends with text.
uint64_t summaryCount(const std::string& err, const std::string& text) {
	for (const std::string& l : lines(err)) {
		if (l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0) {
			return std::stoull(l.substr(l.find_first_not_of(' ')));
		}
	}
	ADD_FAILURE() << "no summary line ending in \"" << text << "\" in\n" << err;
	return 0;
}

}  // namespace

TEST_F(AlignE2E, UnpairedReadsAreCorrectRecordsAndTheSummaryMatchesTheFlags) {
	Outcome o;
	const std::string text = sam("-U unp.fq", "unp.sam", &o);
	std::vector<Rec> v = parseSam(text);
	checkAll(v, "unpaired");
	samtoolsAccepts("unp.sam");
	auto prim = primaries(v);
	ASSERT_EQ(unp_->mate1.size(), prim.size());
	// Reads by number of records; spliced truth reads and their N records.
	// A read aligned more than once carries its second-best score: XS:i, or
	// ZS:i on a spliced record that has XS:A; only the best are written.
	uint64_t zero = 0, one = 0, more = 0;
	for (const auto& p : prim) {
		const Rec& r = p.second;
		if (r.unaligned()) {
			zero++;
		} else if (r.has("XS:i") || (r.has("ZS:i") && r.has("XS:A"))) {
			more++;
		} else {
			one++;
		}
	}
	EXPECT_EQ(unp_->mate1.size(), summaryCount(o.err, " reads; of these:"));
	EXPECT_EQ(zero, summaryCount(o.err, " aligned 0 times"));
	EXPECT_EQ(one, summaryCount(o.err, " aligned exactly 1 time"));
	EXPECT_EQ(more, summaryCount(o.err, " aligned >1 times"));
	uint64_t splicedTruth = 0, splicedFound = 0, correct = 0;
	for (const SimRead& sr : unp_->mate1) {
		const Rec& r = prim.at(std::make_pair(sr.name, 0));
		const bool truthN = sr.truth.cigar.find('N') != std::string::npos;
		if (truthN && sr.truth.shortestPiece >= 20) {
			splicedTruth++;
			if (hasN(r)) splicedFound++;
		}
		if (!r.unaligned() && r.rname == g_->names[sr.truth.ref] &&
		    ((r.flag & 16) != 0) == sr.truth.reverse &&
		    (r.pos > sr.truth.pos ? r.pos - sr.truth.pos : sr.truth.pos - r.pos) <= 30) {
			correct++;
		}
	}
	std::cout << "unpaired: " << correct << " of " << prim.size() << " near their true place; "
	          << splicedFound << " of " << splicedTruth << " spliced reads with N\n";
	EXPECT_GE(correct * 10, prim.size() * 8);
	EXPECT_GE(splicedFound * 10, splicedTruth * 7);
	// Spliced records carry XS:A whose strand is the gene's.
	for (const SimRead& sr : unp_->mate1) {
		const Rec& r = prim.at(std::make_pair(sr.name, 0));
		if (!hasN(r) || sr.truth.cigar.find('N') == std::string::npos) continue;
		const bool minus = g_->transcripts[sr.truth.transcript].minus;
		auto xs = r.tags.find("XS:A");
		if (xs != r.tags.end()) {
			EXPECT_EQ(minus ? "-" : "+", xs->second) << sr.name;
		}
	}
}

TEST_F(AlignE2E, PairsAreConcordantWithMatchingMateFields) {
	Outcome o;
	const std::string text = sam("-1 p_1.fq -2 p_2.fq", "pairs.sam", &o);
	std::vector<Rec> v = parseSam(text);
	checkAll(v, "pairs");
	samtoolsAccepts("pairs.sam");
	auto prim = primaries(v);
	ASSERT_EQ(2 * pairs_->mate1.size(), prim.size());
	uint64_t concordant = 0, discordant = 0;
	for (const SimRead& sr : pairs_->mate1) {
		const Rec& a = prim.at(std::make_pair(sr.name, 1));
		const Rec& b = prim.at(std::make_pair(sr.name, 2));
		if (a.has("YT:Z") && a.tags.at("YT:Z") == "DP") discordant++;
		if ((a.flag & 2) == 0) continue;
		concordant++;
		EXPECT_TRUE((a.flag == 99 && b.flag == 147) || (a.flag == 83 && b.flag == 163) ||
		            (a.flag == 163 && b.flag == 83) || (a.flag == 147 && b.flag == 99))
		    << sr.name << " " << a.flag << "/" << b.flag;
		EXPECT_EQ("CP", a.has("YT:Z") ? a.tags.at("YT:Z") : "") << sr.name;
		EXPECT_EQ("=", a.rnext);
		EXPECT_EQ(b.pos, a.pnext);
		EXPECT_EQ(a.pos, b.pnext);
		EXPECT_EQ(-a.tlen, b.tlen);
		EXPECT_NE(0, a.tlen);
	}
	std::cout << "pairs: " << concordant << " of " << pairs_->mate1.size() << " concordant\n";
	EXPECT_GE(concordant * 10, pairs_->mate1.size() * 7);
	EXPECT_EQ(pairs_->mate1.size(), summaryCount(o.err, " were paired; of these:"));
	EXPECT_EQ(pairs_->mate1.size() - concordant, summaryCount(o.err, " aligned concordantly 0 times"));
	EXPECT_EQ(discordant, summaryCount(o.err, " aligned discordantly 1 time"));
}

// Each mate reverse-complemented (qualities reversed): FR pairs become RF.
void writeReversedMates(const std::string& from, const std::string& to) {
	std::vector<std::string> ls = lines(readAll(from));
	std::string out;
	for (size_t i = 0; i + 3 < ls.size(); i += 4) {
		std::string seq(ls[i + 1].rbegin(), ls[i + 1].rend());
		for (char& c : seq) c = c == 'A' ? 'T' : c == 'C' ? 'G' : c == 'G' ? 'C' : c == 'T' ? 'A' : c;
		out += ls[i] + "\n" + seq + "\n+\n" + std::string(ls[i + 3].rbegin(), ls[i + 3].rend()) + "\n";
	}
	writeFile(to, out);
}

// The orientation switches decide which pairs are concordant: the simulated
// pairs are FR, and RF with both mates reverse-complemented; under --ff
// neither form is.
TEST_F(AlignE2E, MateOrientationSwitchesDecideConcordance) {
	writeReversedMates(s_->path("p_1.fq"), s_->path("rf_1.fq"));
	writeReversedMates(s_->path("p_2.fq"), s_->path("rf_2.fq"));
	struct Case {
		const char* args;
		bool mostConcordant;
	};
	const Case cases[] = {
	    {"-1 p_1.fq -2 p_2.fq --fr", true},   {"-1 p_1.fq -2 p_2.fq --rf", false},
	    {"-1 p_1.fq -2 p_2.fq --ff", false},  {"-1 rf_1.fq -2 rf_2.fq --rf", true},
	    {"-1 rf_1.fq -2 rf_2.fq --fr", false}, {"-1 rf_1.fq -2 rf_2.fq --ff", false},
	};
	for (const Case& c : cases) {
		const std::string text = sam(c.args, "orient.sam");
		uint64_t concordant = 0;
		for (const auto& kv : primaries(parseSam(text))) {
			if (kv.first.second == 1 && (kv.second.flag & 2) != 0) concordant++;
		}
		if (c.mostConcordant) {
			EXPECT_GE(concordant * 10, pairs_->mate1.size() * 7) << c.args;
		} else {
			EXPECT_LE(concordant * 10, pairs_->mate1.size()) << c.args;
		}
	}
}

namespace {

// Two pairs built by hand: one whose mates come from two chromosomes, one
// whose mate 2 is random sequence found nowhere in the genome.
void writeOddPairs(const SimGenome& g, const std::string& p1, const std::string& p2) {
	auto window = [&](size_t chr, uint64_t at, bool rc) {
		std::string s = g.seqs[chr].substr(at, 100);
		return rc ? reverseComplement(s) : s;
	};
	auto clean = [&](size_t chr) {  // a stretch without N
		uint64_t at = g.seqs[chr].size() / 3;
		while (g.seqs[chr].substr(at, 100).find('N') != std::string::npos) at += 1000;
		return at;
	};
	std::string junk;
	uint32_t x = 12345;
	for (int i = 0; i < 100; i++) {
		x = x * 1103515245u + 12345u;
		junk += "ACGT"[(x >> 16) & 3];
	}
	const std::string q(100, 'I');
	writeFile(p1, "@cross\n" + window(0, clean(0), false) + "\n+\n" + q + "\n@lonely\n" +
	                  window(1, clean(1), false) + "\n+\n" + q + "\n");
	writeFile(p2, "@cross\n" + window(2, clean(2), true) + "\n+\n" + q + "\n@lonely\n" + junk +
	                  "\n+\n" + q + "\n");
}

}  // namespace

TEST_F(AlignE2E, DiscordantAndLonelyMatesAndTheirSwitches) {
	writeOddPairs(*g_, s_->path("odd_1.fq"), s_->path("odd_2.fq"));
	struct Case {
		const char* what;
		std::string args;
		int crossFlags;   // 0: discordant expected; 1: unpaired mates
		bool lonelyMixed; // the aligned mate of "lonely" is reported
		bool unal;        // unaligned records are written
	} cases[] = {
	    {"defaults", "", 0, true, true},
	    {"--no-discordant", "--no-discordant", 1, true, true},
	    {"--no-mixed", "--no-mixed", 0, false, true},
	    {"--no-unal", "--no-unal", 0, true, false},
	};
	for (const Case& c : cases) {
		std::vector<Rec> v = parseSam(sam("-1 odd_1.fq -2 odd_2.fq " + c.args, "odd.sam"));
		checkAll(v, c.what);
		samtoolsAccepts("odd.sam");
		auto prim = primaries(v);
		auto find = [&](const std::string& n, int m) -> const Rec* {
			auto it = prim.find(std::make_pair(n, m));
			return it == prim.end() ? nullptr : &it->second;
		};
		const Rec* c1 = find("cross", 1);
		const Rec* c2 = find("cross", 2);
		ASSERT_TRUE(c1 != nullptr && c2 != nullptr) << c.what;
		EXPECT_FALSE(c1->unaligned() || c2->unaligned()) << c.what;
		EXPECT_EQ(0, c1->flag & 2) << c.what;
		if (c.crossFlags == 0) {
			EXPECT_EQ("DP", c1->tags.at("YT:Z")) << c.what;
			EXPECT_EQ(g_->names[2], c1->rnext) << c.what;
			EXPECT_EQ(c2->pos, c1->pnext) << c.what;
		} else {
			EXPECT_EQ("UP", c1->tags.at("YT:Z")) << c.what;
		}
		const Rec* l1 = find("lonely", 1);
		const Rec* l2 = find("lonely", 2);
		if (c.lonelyMixed) {
			ASSERT_TRUE(l1 != nullptr) << c.what;
			EXPECT_FALSE(l1->unaligned()) << c.what;
			EXPECT_TRUE(l1->flag == 73 || l1->flag == 89) << c.what << " " << l1->flag;
			if (c.unal) {
				ASSERT_TRUE(l2 != nullptr) << c.what;
				// At its partner's place, with 0x20 when the partner is reversed.
				EXPECT_EQ((l1->flag & 16) ? 165 : 133, l2->flag) << c.what;
				EXPECT_EQ(l1->rname, l2->rname) << c.what;
				EXPECT_EQ(l1->pos, l2->pos) << c.what;
			} else {
				EXPECT_TRUE(l2 == nullptr) << c.what;
			}
		} else {
			ASSERT_TRUE(l1 != nullptr && l2 != nullptr) << c.what;
			EXPECT_TRUE(l1->unaligned() && l2->unaligned()) << c.what;
			EXPECT_EQ(77, l1->flag) << c.what;
			EXPECT_EQ(141, l2->flag) << c.what;
		}
	}
}

TEST_F(AlignE2E, ReportingAndSplicingSwitches) {
	// -k: at most k records per read; the duplicated segment gives reads more.
	for (int k : {1, 3}) {
		std::vector<Rec> v = parseSam(sam("-U unp.fq -k " + std::to_string(k), "k.sam"));
		checkAll(v, "-k");
		std::map<std::string, int> n;
		for (const Rec& r : v) n[r.qname]++;
		int most = 0;
		for (const auto& p : n) most = std::max(most, p.second);
		EXPECT_LE(most, k);
		if (k == 3) {
			EXPECT_GE(most, 2) << "no read with a second alignment";
		}
	}
	std::vector<Rec> v = parseSam(sam("-U unp.fq --no-spliced-alignment", "nospl.sam"));
	checkAll(v, "--no-spliced-alignment");
	for (const Rec& r : v) EXPECT_FALSE(hasN(r)) << r.qname << " " << r.cigar;
	v = parseSam(sam("-U unp.fq --no-unal", "nounal.sam"));
	for (const Rec& r : v) EXPECT_FALSE(r.unaligned()) << r.qname;
}

TEST_F(AlignE2E, SpliceSiteFiles) {
	// Written sites are designed junctions, and junctions well covered by
	// reads are written.
	std::string o = sam("-U unp.fq --novel-splicesite-outfile novel.txt", "nov.sam");
	const std::set<std::string> written = siteLines(readAll(s_->path("novel.txt")));
	const std::set<std::string> designed = siteLines(designedSites(*g_));
	const std::set<std::string> wPlaces = sitePlaces(written), dPlaces = sitePlaces(designed);
	size_t falseSites = 0;
	for (const std::string& l : wPlaces) falseSites += dPlaces.count(l) == 0;
	std::map<std::string, int> cover;
	for (const SimRead& sr : unp_->mate1) {
		if (sr.truth.shortestPiece < 20) continue;
		std::vector<AlnBlock> b;
		ASSERT_TRUE(cigarBlocks(sr.truth.pos + 1, sr.truth.cigar, b));
		for (size_t i = 1; i < b.size(); i++) {
			std::ostringstream os;
			os << g_->names[sr.truth.ref] << "\t" << (b[i - 1].end - 2) << "\t" << (b[i].start - 1);
			cover[os.str()]++;
		}
	}
	size_t well = 0, found = 0;
	for (const auto& c : cover) {
		if (c.second < 3) continue;
		EXPECT_TRUE(dPlaces.count(c.first)) << "truth junction not designed: " << c.first;
		well++;
		if (wPlaces.count(c.first)) found++;
	}
	std::cout << "junctions: " << written.size() << " written, " << falseSites
	          << " of them not designed; " << found << " of " << well << " well-covered ones\n";
	EXPECT_GE(written.size(), 1u);
	EXPECT_LE(falseSites * 20, written.size());  // at least 95% designed
	EXPECT_GE(found * 10, well * 9);
	// The written file reads back as input; known sites are kept and written.
	writeFile(s_->path("known.txt"), designedSites(*g_));
	Outcome r;
	sam("-U unp.fq --novel-splicesite-infile novel.txt --known-splicesite-infile known.txt "
	    "--novel-splicesite-outfile again.txt",
	    "again.sam", &r);
	EXPECT_EQ(std::string::npos, r.err.find("splice-site record")) << r.err;
	const std::set<std::string> again = siteLines(readAll(s_->path("again.txt")));
	const std::set<std::string> againPlaces = sitePlaces(again);
	for (const std::string& l : dPlaces) EXPECT_TRUE(againPlaces.count(l)) << "known site lost: " << l;
	for (const std::string& l : wPlaces) EXPECT_TRUE(againPlaces.count(l)) << "novel site lost: " << l;
	// Files the user names work or fail loudly, before any alignment.
	struct Bad {
		const char* what;
		std::string args, name;
	} bad[] = {
	    {"known input missing", "--known-splicesite-infile nosuch.txt", "nosuch.txt"},
	    {"novel input missing", "--novel-splicesite-infile nosuch2.txt", "nosuch2.txt"},
	    {"novel output unwritable", "--novel-splicesite-outfile /nonexistent/x.txt",
	     "/nonexistent/x.txt"},
	};
	for (const Bad& b : bad) {
		Outcome e = align("-U unp.fq -S bad.sam " + b.args);
		EXPECT_EQ(1, e.status) << b.what;
		EXPECT_NE(std::string::npos, e.err.find(b.name)) << b.what << "\n" << e.err;
		EXPECT_TRUE(records(readAll(s_->path("bad.sam"))).empty()) << b.what;
	}
	// Records that do not fit are skipped and counted in one warning.
	writeFile(s_->path("odd_sites.txt"), "nochr\t10\t500\t+\n" + g_->names[0] + "\t500\t10\t+\n" +
	                                         g_->names[0] + "\t10\t999999999\t+\n" +
	                                         g_->names[0] + "\t100\t300\t+\n");
	Outcome w = align("-U unp.fq -S w.sam -u 10 --known-splicesite-infile odd_sites.txt");
	EXPECT_EQ(0, w.status) << w.err;
	EXPECT_NE(std::string::npos, w.err.find("skipped 3 splice-site records of odd_sites.txt")) << w.err;
}

TEST_F(AlignE2E, ThreadsOrderAndReruns) {
	auto sorted = [](const std::string& text) {
		std::vector<std::string> r = records(text);
		std::sort(r.begin(), r.end());
		return r;
	};
	const std::string one = sam("-U unp.fq -p 1 --no-temp-splicesite", "t1.sam");
	const std::string four = sam("-U unp.fq -p 4 --no-temp-splicesite", "t4.sam");
	EXPECT_EQ(sorted(one), sorted(four));
	// --reorder keeps the input order, and reruns are byte-identical.
	const std::string r1 = sam("-U unp.fq -p 4 --reorder", "r1.sam");
	const std::string r2 = sam("-U unp.fq -p 4 --reorder", "r2.sam");
	// The @PG line names the output file; everything else is the same.
	EXPECT_TRUE(records(r1) == records(r2)) << "reordered reruns differ";
	std::vector<std::string> names;
	for (const Rec& r : parseSam(r1)) {
		if (names.empty() || names.back() != r.qname) names.push_back(r.qname);
	}
	ASSERT_EQ(unp_->mate1.size(), names.size());
	for (size_t i = 0; i < names.size(); i++) ASSERT_EQ(unp_->mate1[i].name, names[i]) << i;
	EXPECT_TRUE(records(one) == records(sam("-U unp.fq -p 1 --no-temp-splicesite", "t1b.sam")));
	// Pairs with threads: the same record set.
	EXPECT_EQ(sorted(sam("-1 p_1.fq -2 p_2.fq -p 1 --no-temp-splicesite", "pp1.sam")),
	          sorted(sam("-1 p_1.fq -2 p_2.fq -p 3 --no-temp-splicesite", "pp3.sam")));
}

TEST_F(AlignE2E, LivenessUnderSkipSampleAndErrors) {
	// Each run ends well within the timeout; 124 would mean a hang.
	Outcome skip = align("-U unp.fq -S skip.sam -s 5000 -p 2", 300);
	EXPECT_EQ(0, skip.status) << skip.err;
	EXPECT_TRUE(records(readAll(s_->path("skip.sam"))).empty());
	Outcome skip2 = align("-U unp.fq -S skip2.sam -s 1500 -p 3", 300);
	EXPECT_EQ(0, skip2.status) << skip2.err;
	std::vector<Rec> sv = parseSam(readAll(s_->path("skip2.sam")));
	EXPECT_EQ(500u, primaries(sv).size());
	Outcome few = align("-U unp.fq -S few.sam --sample 0.0005 -p 2", 300);
	EXPECT_EQ(0, few.status) << few.err;
	Outcome ro = align("-U unp.fq -S ro.sam --reorder --sample 0.3 -p 4", 300);
	EXPECT_EQ(0, ro.status) << ro.err;
	std::vector<std::string> names;
	for (const Rec& r : parseSam(readAll(s_->path("ro.sam")))) {
		if (names.empty() || names.back() != r.qname) names.push_back(r.qname);
	}
	EXPECT_GT(names.size(), 300u);
	EXPECT_LT(names.size(), 900u);
	// Sampled reads keep their input order: names are r<number>.
	for (size_t i = 1; i < names.size(); i++) {
		EXPECT_LT(std::stoul(names[i - 1].substr(1)), std::stoul(names[i].substr(1)));
	}
	EXPECT_EQ(names.size(), summaryCount(ro.err, " reads; of these:"));
	// A malformed record in the middle of the input.
	std::string fq = readAll(s_->path("unp.fq"));
	size_t mid = 0;
	for (int n = 0; n < 4 * 1000; n++) mid = fq.find('\n', mid) + 1;
	fq.insert(mid, "@broken\nACGTACGT\n+\nIII\n");
	writeFile(s_->path("broken.fq"), fq);
	for (const char* p : {"1", "4"}) {
		Outcome e = align(std::string("-U broken.fq -S broken.sam -p ") + p, 300);
		EXPECT_EQ(1, e.status) << e.err;
		EXPECT_NE(std::string::npos, e.err.find("broken")) << e.err;
		EXPECT_NE(std::string::npos, e.err.find("Error")) << e.err;
	}
	// An output path that cannot be written.
	Outcome u = align("-U unp.fq -S /nonexistent/out.sam -p 2", 300);
	EXPECT_EQ(1, u.status);
	EXPECT_NE(std::string::npos, u.err.find("Could not open alignment output file")) << u.err;
	if (exists("/dev/full")) {
		Outcome full = align("-U unp.fq -S /dev/full -p 2", 300);
		EXPECT_EQ(1, full.status) << full.err;
		// Output small enough to wait in the buffers until the files close:
		// the failed final write is an error, not an abort.
		for (const char* out : {"-u 1 -S /dev/full", "-u 1 -S small.sam --met-file /dev/full"}) {
			Outcome last = align(std::string("-U unp.fq ") + out, 300);
			EXPECT_EQ(1, last.status) << out << ": " << last.err;
			EXPECT_NE(std::string::npos, last.err.find("Error while flushing and closing output"))
			    << out << ": " << last.err;
		}
	}
}

TEST_F(AlignE2E, MetricsFileHasItsColumns) {
	Outcome r = align("-U unp.fq -S m.sam -p 2 --met-file met.txt --met 1");
	EXPECT_EQ(0, r.status) << r.err;
	std::vector<std::string> l = lines(readAll(s_->path("met.txt")));
	ASSERT_GE(l.size(), 2u);
	std::vector<std::string> head = fields(l[0]);
	// Every column name is followed by a tab, the last value of a line is not.
	ASSERT_EQ("", head.back());
	head.pop_back();
	for (const char* col : {"Time", "UnfilteredRead", "UnfilteredBase"}) {
		EXPECT_NE(head.end(), std::find(head.begin(), head.end(), col)) << col;
	}
	for (size_t i = 1; i < l.size(); i++) EXPECT_EQ(head.size(), fields(l[i]).size()) << l[i];
	// The final line counts every read.
	const size_t col = (size_t)(std::find(head.begin(), head.end(), "Read") - head.begin());
	EXPECT_EQ(std::to_string(unp_->mate1.size()), fields(l.back())[col]);
	// The alignment caches take no memory until something is cached, which
	// nothing is: the peak holds the splice-site pools alone, well below
	// the 2 x 20 MiB of the two workers' cache budgets.
	const size_t cache = (size_t)(std::find(head.begin(), head.end(), "CacheMemPeak") - head.begin());
	ASSERT_LT(cache, head.size());
	EXPECT_LT(std::stoul(fields(l.back())[cache]), 20ul);
}
