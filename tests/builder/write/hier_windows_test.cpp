#include <gtest/gtest.h>

#include <vector>

#include "hier_windows.h"

namespace {

// One reference described position by position: true for a base.
typedef std::vector<bool> Positions;

struct Seq {
	std::vector<RefRecord> recs;  // as the size scan gives them
};

// Records of a sequence given as (gap, stretch) pairs.
Seq seqOf(std::vector<std::pair<uint32_t, uint32_t> > parts) {
	Seq s;
	for (size_t i = 0; i < parts.size(); i++)
		s.recs.push_back(RefRecord(parts[i].first, parts[i].second, i == 0));
	return s;
}

// Expected window records, computed position by position: every original
// record overlapping the window contributes its gap and stretch positions
// that fall inside it.
std::vector<std::vector<RefRecord> > naiveWindows(const Seq& s) {
	uint64_t span = 0;
	for (const RefRecord& r : s.recs) span += r.off + r.len;
	std::vector<std::vector<RefRecord> > wins;
	for (uint64_t wlo = 0; wlo < span; wlo += local_index_step) {
		uint64_t whi = wlo + local_index_size;
		std::vector<RefRecord> w;
		uint64_t pos = 0;
		for (const RefRecord& r : s.recs) {
			uint32_t off = 0, len = 0;
			for (uint64_t p = pos; p < pos + r.off + r.len; p++) {
				if (p < wlo || p >= whi) continue;
				if (p < pos + r.off) off++; else len++;
			}
			if (off + len > 0) w.push_back(RefRecord(off, len, w.empty()));
			pos += r.off + r.len;
		}
		wins.push_back(w);
	}
	return wins;
}

void flatten(const std::vector<Seq>& seqs, EList<RefRecord>& szs) {
	for (const Seq& s : seqs)
		for (const RefRecord& r : s.recs) szs.push_back(r);
}

bool hasBases(const Seq& s) {
	for (const RefRecord& r : s.recs) if (r.len > 0) return true;
	return false;
}

TEST(CutWindows, MatchesPositionwiseOracleAndNumbersOnlySequencesWithBases) {
	const uint32_t S = local_index_step, W = local_index_size;
	std::vector<std::vector<Seq> > genomes = {
		{seqOf({{0, 1}})},
		{seqOf({{0, S}})},
		{seqOf({{0, S + 1}})},
		{seqOf({{0, W}})},
		{seqOf({{0, 2 * S}})},
		{seqOf({{0, 2 * S + 1}})},
		// a stretch ending exactly at a window's end, followed by a gap
		{seqOf({{0, W}, {500, 10}})},
		// a gap longer than a window, and leading and trailing gaps
		{seqOf({{7, 100}, {3 * S, 50}, {40, 0}})},
		// an all-N sequence and an empty one between numbered sequences
		{seqOf({{0, 70000}}), seqOf({{300, 0}}), seqOf({{0, 0}}), seqOf({{5, 5}, {1, 9}})},
		// an all-N sequence first
		{seqOf({{S + 17, 0}}), seqOf({{0, 3}})},
	};
	for (size_t g = 0; g < genomes.size(); g++) {
		SCOPED_TRACE(g);
		EList<RefRecord> szs;
		flatten(genomes[g], szs);
		AllWindowRecords all;
		EList<uint32_t> spans;
		uint32_t n = cutWindows(szs, all, spans);
		std::vector<const Seq*> numbered;
		for (const Seq& s : genomes[g]) if (hasBases(s)) numbered.push_back(&s);
		ASSERT_EQ(numbered.size(), all.size());
		ASSERT_EQ(numbered.size(), spans.size());
		uint32_t total = 0;
		uint64_t basesSeen = 0, basesAll = 0;
		for (size_t r = 0; r < numbered.size(); r++) {
			std::vector<std::vector<RefRecord> > exp = naiveWindows(*numbered[r]);
			ASSERT_EQ(exp.size(), all[r].size());
			total += (uint32_t)exp.size();
			for (size_t k = 0; k < exp.size(); k++) {
				ASSERT_EQ(exp[k].size(), all[r][k].size()) << "window " << k;
				uint32_t sum = 0;
				for (size_t j = 0; j < exp[k].size(); j++) {
					EXPECT_EQ(exp[k][j], all[r][k][j]);
					sum += exp[k][j].off + exp[k][j].len;
				}
				EXPECT_EQ(windowSize(spans[r], (uint32_t)k), sum);
				uint32_t textLen, prefix;
				windowBaseCounts(all[r][k], k + 1 == exp.size(), textLen, prefix);
				basesSeen += prefix;
			}
			for (const RefRecord& rec : numbered[r]->recs) basesAll += rec.len;
		}
		EXPECT_EQ(total, n);
		// The prefixes of all windows tile the joined text exactly.
		EXPECT_EQ(basesAll, basesSeen);
	}
}

TEST(CutWindows, WindowSizesAtSpanBoundaries) {
	struct Case { uint32_t span; std::vector<uint32_t> sizes; };
	const uint32_t S = local_index_step, W = local_index_size;
	std::vector<Case> cases = {
		{1, {1}}, {S, {S}}, {S + 1, {S + 1, 1}}, {W, {W, 1024}},
		{2 * S, {W, S}}, {2 * S + 1, {W, S + 1, 1}},
	};
	for (const Case& c : cases) {
		EList<RefRecord> szs;
		szs.push_back(RefRecord(0, c.span, true));
		AllWindowRecords all;
		EList<uint32_t> spans;
		ASSERT_EQ(c.sizes.size(), cutWindows(szs, all, spans)) << c.span;
		for (size_t k = 0; k < c.sizes.size(); k++)
			EXPECT_EQ(c.sizes[k], windowSize(c.span, (uint32_t)k)) << c.span << " window " << k;
	}
}

TEST(CutWindows, RefusesRecordsNotStartingASequence) {
	EList<RefRecord> szs;
	szs.push_back(RefRecord(0, 10, false));
	AllWindowRecords all;
	EList<uint32_t> spans;
	testing::internal::CaptureStderr();
	EXPECT_THROW(cutWindows(szs, all, spans), int);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find(
	                                 "First record in reference index file was not marked as 'first'"));
}

}  // namespace
