// The counter sets (merge with wrap-around, reset, the lock taken only when
// asked), the run metrics (interval and cumulative copies, concurrent
// merges, the report's header and lines byte for byte) and the per-read
// record with the print form of its FM operation list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hi_metrics.h"
#include "limit.h"
#include "mem_tally.h"
#include "metrics.h"
#include "per_read_metrics.h"
#include "walk_metrics.h"

namespace {

// Every counter of each set, in the order the set declares them.
template <typename T>
struct Counters;

// Specializes Counters<T> with a list of pointers to members, so a typed test can reach the
// counters of a set as a.*m without knowing their names. The primary template is declared but not
// defined, so a set without a table does not compile.
#define COUNTERS(T, ...)                                                    \
	template <>                                                             \
	struct Counters<T> {                                                    \
		static std::vector<uint64_t T::*> list() { return {__VA_ARGS__}; } \
	}

COUNTERS(OuterLoopMetrics, &OuterLoopMetrics::reads, &OuterLoopMetrics::bases,
         &OuterLoopMetrics::sameRead, &OuterLoopMetrics::sameReadBases,
         &OuterLoopMetrics::filteredReads, &OuterLoopMetrics::filteredBases,
         &OuterLoopMetrics::unfilteredReads, &OuterLoopMetrics::unfilteredBases);
COUNTERS(SeedSearchMetrics, &SeedSearchMetrics::seedSearch, &SeedSearchMetrics::intraCacheHits,
         &SeedSearchMetrics::interCacheHits, &SeedSearchMetrics::outOfMemory,
         &SeedSearchMetrics::bwOps, &SeedSearchMetrics::bwBranches,
         &SeedSearchMetrics::bestMinEdit0, &SeedSearchMetrics::bestMinEdit1,
         &SeedSearchMetrics::bestMinEdit2);
COUNTERS(WalkMetrics, &WalkMetrics::bwOps, &WalkMetrics::branches, &WalkMetrics::resolves,
         &WalkMetrics::reports);
COUNTERS(SwMetrics, &SwMetrics::dpLt10Gaps, &SwMetrics::dpLt5Gaps, &SwMetrics::dpLt3Gaps,
         &SwMetrics::redundantSeedHits, &SwMetrics::ungappedSucc, &SwMetrics::ungappedFail,
         &SwMetrics::ungappedNoDec, &SwMetrics::exactAttempts, &SwMetrics::exactRanges,
         &SwMetrics::exactRows, &SwMetrics::exactSucc, &SwMetrics::exactOoms,
         &SwMetrics::oneMmAttempts, &SwMetrics::oneMmRanges, &SwMetrics::oneMmRows,
         &SwMetrics::oneMmSucc, &SwMetrics::oneMmOoms);
// The order matters here: the test of init() expects the entry at index i to hold argument i + 1.
COUNTERS(ReportingMetrics, &ReportingMetrics::reads, &ReportingMetrics::paired,
         &ReportingMetrics::unpaired, &ReportingMetrics::conUni, &ReportingMetrics::conUni1,
         &ReportingMetrics::conUni2, &ReportingMetrics::conRep, &ReportingMetrics::conFail,
         &ReportingMetrics::discord, &ReportingMetrics::conFailUni,
         &ReportingMetrics::conFailUni1, &ReportingMetrics::conFailUni2,
         &ReportingMetrics::conFailRep, &ReportingMetrics::conFailFail,
         &ReportingMetrics::conRepUni, &ReportingMetrics::conRepRep,
         &ReportingMetrics::conRepFail, &ReportingMetrics::unpUni, &ReportingMetrics::unpUni1,
         &ReportingMetrics::unpUni2, &ReportingMetrics::unpRep, &ReportingMetrics::unpFail);
// fillSse() numbers these 15 entries consecutively, so their order must also be the order of the
// report's columns, from Dps to NRej.
COUNTERS(SSEMetrics, &SSEMetrics::dps, &SSEMetrics::dpSat, &SSEMetrics::dpFail,
         &SSEMetrics::dpSucc, &SSEMetrics::cols, &SSEMetrics::cells, &SSEMetrics::inner,
         &SSEMetrics::fixup, &SSEMetrics::gathSol, &SSEMetrics::bt, &SSEMetrics::btFail,
         &SSEMetrics::btSucc, &SSEMetrics::btCells, &SSEMetrics::coreRej, &SSEMetrics::nRej);
COUNTERS(HIMetrics, &HIMetrics::localatts, &HIMetrics::anchoratts, &HIMetrics::localindexatts,
         &HIMetrics::localextatts, &HIMetrics::localsearchrecur,
         &HIMetrics::globalgenomecoords, &HIMetrics::localgenomecoords);
#undef COUNTERS

// Runs f on another thread; true when it finished within the wait.
template <typename F>
bool finishesWhile(F f, std::chrono::milliseconds wait, std::thread& th,
                   std::atomic<bool>& done) {
	// f is copied into the thread, but done is held by reference and th belongs to the caller.
	// Both must outlive the thread, which may still be running when this function returns false.
	th = std::thread([f, &done] {
		f();
		done = true;
	});
	// The steady clock cannot be set back or forward, so a change of the system time does not
	// alter the wait.
	auto until = std::chrono::steady_clock::now() + wait;
	while (!done && std::chrono::steady_clock::now() < until) std::this_thread::yield();
	return done;
}

// f must proceed while lk is held by another party when it locks nothing,
// and wait until lk is released when it locks.
template <typename F>
void expectLockBehaviour(tthread::fast_mutex& lk, F f, bool takesLock) {
	// Taken before the thread starts, so f is certain to find the lock held.
	lk.lock();
	std::thread th;
	std::atomic<bool> done(false);
	// When f should block, the whole 100 ms are spent, so that wait is short. When it should run
	// through, the loop ends as soon as f is done, and the 5 seconds are just a limit for a slow
	// machine.
	bool early = finishesWhile(f, std::chrono::milliseconds(takesLock ? 100 : 5000), th, done);
	// EXPECT and not ASSERT: returning here would leave the lock held and destroy a joinable
	// thread, which terminates the program.
	EXPECT_EQ(early, !takesLock);
	// Must come before the join, or a blocked f would never finish and the join would hang.
	lk.unlock();
	th.join();
	EXPECT_TRUE(done);
}

template <typename T>
class CounterSetTest : public testing::Test {};

// Each type listed here needs a COUNTERS table above and a mutex_m member. DescentMetrics has its
// own test, since it consists of twelve counters and no lock.
typedef testing::Types<OuterLoopMetrics, SeedSearchMetrics, WalkMetrics, SwMetrics,
                       ReportingMetrics, SSEMetrics, HIMetrics>
    CounterSets;
TYPED_TEST_SUITE(CounterSetTest, CounterSets);

TYPED_TEST(CounterSetTest, MergeAddsEachCounterWithWrapAndResetZeroes) {
	const auto cs = Counters<TypeParam>::list();
	// The table covers every counter of the set: counters, then one lock.
	EXPECT_EQ(sizeof(TypeParam), (cs.size() + 1) * sizeof(uint64_t));
	TypeParam a, b, fresh;
	for (auto m : cs) EXPECT_EQ(a.*m, 0u);
	// Distinct values per counter show up a merge that crosses two of them: the third holds 300
	// and 3 and must end at 303. A counter listed twice in the table would fail too, as its second
	// assignment overwrites the first.
	for (size_t i = 0; i < cs.size(); i++) {
		a.*cs[i] = 100 * (i + 1);
		b.*cs[i] = i + 1;
	}
	// Adding a set that was never filled must leave the sums alone.
	a.merge(fresh, true);
	for (size_t i = 0; i < cs.size(); i++) ASSERT_EQ(a.*cs[i], 100 * (i + 1)) << i;
	a.merge(b, false);
	for (size_t i = 0; i < cs.size(); i++) {
		ASSERT_EQ(a.*cs[i], 101 * (i + 1)) << i;
		ASSERT_EQ(b.*cs[i], i + 1) << i;
	}
	// Unsigned addition wraps modulo 2^64, so MAX_U64 + MAX_U64 leaves MAX_U64 - 1. The merge must
	// not saturate.
	for (auto m : cs) a.*m = b.*m = MAX_U64;
	a.merge(b, true);
	for (auto m : cs) ASSERT_EQ(a.*m, MAX_U64 - 1);
	a.reset();
	for (auto m : cs) ASSERT_EQ(a.*m, 0u);
}

TYPED_TEST(CounterSetTest, MergeTakesItsOwnLockOnlyWhenAsked) {
	for (bool getLock : {false, true}) {
		TypeParam target, src;
		auto first = Counters<TypeParam>::list()[0];
		src.*first = 7;
		// The merge runs on another thread while this one holds the target's lock. It has
		// completed by the time the helper returns, so the counter can be read without locking.
		expectLockBehaviour(target.mutex_m, [&] { target.merge(src, getLock); }, getLock);
		EXPECT_EQ(target.*first, 7u);
		// The lock of the source is never taken.
		src.mutex_m.lock();
		// A merge that took the source's lock would hang here, because this thread already holds
		// it.
		target.merge(src, true);
		src.mutex_m.unlock();
		EXPECT_EQ(target.*first, 14u);
	}
}

// Both threads add 1 to each counter 20,000 times. Without mutual exclusion two additions could
// read the same old value and one would be lost, leaving a sum below 40,000.
TYPED_TEST(CounterSetTest, ConcurrentLockedMergesLoseNothing) {
	TypeParam shared, one;
	const auto cs = Counters<TypeParam>::list();
	for (auto m : cs) one.*m = 1;
	const int kRounds = 20000;
	auto work = [&] {
		for (int i = 0; i < kRounds; i++) shared.merge(one, true);
	};
	std::thread t1(work), t2(work);
	t1.join();
	t2.join();
	for (auto m : cs) ASSERT_EQ(shared.*m, 2u * kRounds);
}

// Passing 1 to 22 makes each argument's position visible in the counter it reaches, so two swapped
// assignments in init() fail at their index.
TEST(ReportingMetricsTest, InitSetsCountersInMemberOrder) {
	ReportingMetrics r;
	r.init(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22);
	const auto cs = Counters<ReportingMetrics>::list();
	ASSERT_EQ(cs.size(), (size_t)ReportingMetrics::kCounters);
	for (size_t i = 0; i < cs.size(); i++) EXPECT_EQ(r.*cs[i], i + 1) << i;
}

TEST(DescentMetricsTest, ResetZeroesAllTwelve) {
	DescentMetrics d;
	// The cast below treats the struct as an array of twelve integers. This check stops the build
	// when a member is added, before the loops could skip it.
	static_assert(sizeof(DescentMetrics) == 12 * sizeof(uint64_t), "twelve counters");
	uint64_t* c = reinterpret_cast<uint64_t*>(&d);
	for (int i = 0; i < 12; i++) EXPECT_EQ(c[i], 0u);
	for (int i = 0; i < 12; i++) c[i] = i + 1;
	d.reset();
	for (int i = 0; i < 12; i++) EXPECT_EQ(c[i], 0u);
}

// ---------------------------------------------------------------------------
// Run metrics.

const char* const kHeader =
    "Time\tRead\tBase\tSameRead\tSameReadBase\tUnfilteredRead\tUnfilteredBase\t"
    "Paired\tUnpaired\tAlConUni\tAlConRep\tAlConFail\tAlDis\tAlConFailUni\tAlConFailRep\t"
    "AlConFailFail\tAlConRepUni\tAlConRepRep\tAlConRepFail\tAlUnpUni\tAlUnpRep\tAlUnpFail\t"
    "SeedSearch\tIntraSCacheHit\tInterSCacheHit\tOutOfMemory\tAlBWOp\tAlBWBranch\t"
    "ResBWOp\tResBWBranch\tResResolve\tResReport\tRedundantSHit\t"
    "BestMinEdit0\tBestMinEdit1\tBestMinEdit2\t"
    "ExactAttempts\tExactSucc\tExactRanges\tExactRows\tExactOOMs\t"
    "1mmAttempts\t1mmSucc\t1mmRanges\t1mmRows\t1mmOOMs\t"
    "UngappedSucc\tUngappedFail\tUngappedNoDec\t"
    "DPExLt10Gaps\tDPExLt5Gaps\tDPExLt3Gaps\tDPMateLt10Gaps\tDPMateLt5Gaps\tDPMateLt3Gaps\t"
    "DP16ExDps\tDP16ExDpSat\tDP16ExDpFail\tDP16ExDpSucc\tDP16ExCol\tDP16ExCell\t"
    "DP16ExInner\tDP16ExFixup\tDP16ExGathSol\tDP16ExBt\tDP16ExBtFail\tDP16ExBtSucc\t"
    "DP16ExBtCell\tDP16ExCoreRej\tDP16ExNRej\t"
    "DP8ExDps\tDP8ExDpSat\tDP8ExDpFail\tDP8ExDpSucc\tDP8ExCol\tDP8ExCell\t"
    "DP8ExInner\tDP8ExFixup\tDP8ExGathSol\tDP8ExBt\tDP8ExBtFail\tDP8ExBtSucc\t"
    "DP8ExBtCell\tDP8ExCoreRej\tDP8ExNRej\t"
    "DP16MateDps\tDP16MateDpSat\tDP16MateDpFail\tDP16MateDpSucc\tDP16MateCol\t"
    "DP16MateCell\tDP16MateInner\tDP16MateFixup\tDP16MateGathSol\tDP16MateBt\t"
    "DP16MateBtFail\tDP16MateBtSucc\tDP16MateBtCell\tDP16MateCoreRej\tDP16MateNRej\t"
    "DP8MateDps\tDP8MateDpSat\tDP8MateDpFail\tDP8MateDpSucc\tDP8MateCol\t"
    "DP8MateCell\tDP8MateInner\tDP8MateFixup\tDP8MateGathSol\tDP8MateBt\t"
    "DP8MateBtFail\tDP8MateBtSucc\tDP8MateBtCell\tDP8MateCoreRej\tDP8MateNRej\t"
    "DPBtFiltStart\tDPBtFiltScore\tDpBtFiltDom\t"
    "MemPeak\tUncatMemPeak\tEbwtMemPeak\tCacheMemPeak\tResolveMemPeak\tAlignMemPeak\t"
    "DPMemPeak\tMiscMemPeak\tDebugMemPeak\t"
    "LocalSearch\tAnchorSearch\tLocalIndexSearch\tLocalExtSearch\tLocalSearchRecur\t"
    "GlobalGenomeCoords\tLocalGenomeCoords\t\n";

// A constant time makes the Time column predictable, so whole lines can be compared byte for byte.
// The fixture installs it through setClock().
time_t fixedClock() { return 1700000000; }

// One worker's counters, each printed counter holding its column number and
// every unprinted one a value no column may show.
struct WorkerSets {
	OuterLoopMetrics ol;
	SeedSearchMetrics sd;
	WalkMetrics wl;
	// Both sets are merged, but the report prints most columns from the seed set; the mate set
	// supplies just the three gap columns, 53 to 55.
	SwMetrics swSeed, swMate;
	ReportingMetrics rp;
	SSEMetrics u8Ex, u8Ma, i16Ex, i16Ma;
	HIMetrics hi;

	WorkerSets() {
		ol.reads = 2, ol.bases = 3, ol.sameRead = 4, ol.sameReadBases = 5;
		ol.unfilteredReads = 6, ol.unfilteredBases = 7;
		ol.filteredReads = ol.filteredBases = 9999;
		// The 9999 arguments fall on reads and on the counters ending in Uni1 and Uni2, which have
		// no column. Printing one by mistake would put 9999 in the line.
		rp.init(9999, 8, 9, 10, 9999, 9999, 11, 12, 13, 14, 9999, 9999, 15, 16, 17, 18, 19, 20,
		        9999, 9999, 21, 22);
		uint64_t* sdv[] = {&sd.seedSearch, &sd.intraCacheHits, &sd.interCacheHits,
		                   &sd.outOfMemory, &sd.bwOps, &sd.bwBranches};
		for (int i = 0; i < 6; i++) *sdv[i] = 23 + i;
		wl.bwOps = 29, wl.branches = 30, wl.resolves = 31, wl.reports = 32;
		swSeed.redundantSeedHits = 33;
		// These belong to the seed-search set but are printed after the redundant seed hits of
		// column 33, away from the set's other columns 23 to 28.
		sd.bestMinEdit0 = 34, sd.bestMinEdit1 = 35, sd.bestMinEdit2 = 36;
		// Listed in column order, which differs from the order of the set's table: the report
		// prints exactSucc before the ranges and rows. The 19 entries take columns 37 to 55.
		uint64_t* swv[] = {&swSeed.exactAttempts, &swSeed.exactSucc,     &swSeed.exactRanges,
		                   &swSeed.exactRows,     &swSeed.exactOoms,     &swSeed.oneMmAttempts,
		                   &swSeed.oneMmSucc,     &swSeed.oneMmRanges,   &swSeed.oneMmRows,
		                   &swSeed.oneMmOoms,     &swSeed.ungappedSucc,  &swSeed.ungappedFail,
		                   &swSeed.ungappedNoDec, &swSeed.dpLt10Gaps,    &swSeed.dpLt5Gaps,
		                   &swSeed.dpLt3Gaps,     &swMate.dpLt10Gaps,    &swMate.dpLt5Gaps,
		                   &swMate.dpLt3Gaps};
		for (int i = 0; i < 19; i++) *swv[i] = 37 + i;
		// The mate set's other columns are not printed.
		swMate.redundantSeedHits = swMate.exactAttempts = swMate.oneMmSucc = 9999;
		// Four blocks of 15 columns: 56-70, 71-85, 86-100 and 101-115. The 16-bit set precedes the
		// 8-bit one, and extension precedes mate.
		fillSse(i16Ex, 56);
		fillSse(u8Ex, 71);
		fillSse(i16Ma, 86);
		fillSse(u8Ma, 101);
		uint64_t* hiv[] = {&hi.localatts,        &hi.anchoratts,         &hi.localindexatts,
		                   &hi.localextatts,     &hi.localsearchrecur,   &hi.globalgenomecoords,
		                   &hi.localgenomecoords};
		for (int i = 0; i < 7; i++) *hiv[i] = 128 + i;
	}

	static void fillSse(SSEMetrics& m, uint64_t first) {
		const auto cs = Counters<SSEMetrics>::list();
		for (size_t i = 0; i < cs.size(); i++) m.*cs[i] = first + i;
	}

	// The 8-bit sets are passed before the 16-bit ones, the reverse of the column order. 116 to
	// 118 are the three backtrace filter counts, given as plain numbers. The sets themselves are
	// not changed, so a test can merge the same worker repeatedly.
	void mergeInto(PerfMetrics& pm, bool getLock) const {
		pm.merge(&ol, &sd, &wl, &swSeed, &swMate, &rp, &u8Ex, &u8Ma, &i16Ex, &i16Ma, 116, 117,
		         118, &hi, getLock);
	}
};

// Columns 119-127 as the memory tally gives them now.
std::string memColumns() {
	// Peaks are shifted from bytes to whole MiB. They are read from the tally at the time of the
	// call because it is shared by the whole program, and earlier tests may have raised them.
	std::string s = std::to_string(gMemTally.peak() >> 20);
	for (int cat : {0, 1, 3, 4, 5, 6, 9, 10}) s += "\t" + std::to_string(gMemTally.peak(cat) >> 20);
	return s;
}

// A line whose columns 2-118 hold 'counter' (its column number when
// counter < 0) and whose spliced-search columns hold their column numbers.
std::string expectedLine(int counter) {
	std::string s = std::to_string(fixedClock());
	for (int c = 2; c <= 118; c++) s += "\t" + std::to_string(counter < 0 ? c : counter);
	s += "\t" + memColumns();
	// These keep their column numbers even when counter is 0, since an interval report does not
	// clear the spliced-search counters.
	for (int c = 128; c <= 134; c++) s += "\t" + std::to_string(c);
	// The line ends without a tab, while the header has one before its newline.
	return s + "\n";
}

// Binary mode keeps line ends as they were written, which a byte-for-byte comparison needs.
std::string readFile(const std::string& path) {
	std::ifstream in(path, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

class PerfMetricsTest : public testing::Test {
protected:
	void SetUp() override {
		// The process id keeps test programs running at the same time from writing to the same
		// file.
		path_ = std::string(TOVRA_BIN_DIR) + "/metrics_test_" + std::to_string(getpid()) + ".tsv";
		// Known, non-zero peaks for the memory columns.
		gMemTally.add(6, 3u << 20);
		// Giving the 3 MiB back lowers the current use but not the peak, so category 6 reports at
		// least 3.
		gMemTally.del(6, 3u << 20);
		pm.setClock(fixedClock);
	}
	// Tests that write no file end here as well; the result of remove() is ignored.
	void TearDown() override { remove(path_.c_str()); }

	std::string path_;
	PerfMetrics pm;
};

// Each of the 134 names is followed by a tab, the last one included, so the tabs count the
// columns.
TEST(PerfMetricsHeaderTest, HasAllColumnsInOrder) {
	int tabs = 0;
	for (const char* p = kHeader; *p; p++) tabs += *p == '\t';
	EXPECT_EQ(tabs, 134);
}

TEST_F(PerfMetricsTest, IntervalLineThenTotalLineByteForByte) {
	WorkerSets w;
	w.mergeInto(pm, false);
	{
		OutFileBuf out(path_.c_str(), false);
		testing::internal::CaptureStderr();
		// The flags after the output select, in order, a copy to stderr, the cumulative line
		// instead of the interval, and locking. The last argument is an optional read name. The
		// header goes to both outputs on this first report.
		pm.reportInterval(&out, true, false, false, nullptr);
		std::string err = testing::internal::GetCapturedStderr();
		std::string want = std::string(kHeader) + expectedLine(-1);
		EXPECT_EQ(err, want);
		// The interval moved into the cumulative copy: the total line shows
		// the same counters, without a second header.
		pm.reportInterval(&out, false, true, false, nullptr);
		want += expectedLine(-1);
		// An interval line with nothing merged since shows zeros, while the
		// spliced-search columns stand as they are.
		pm.reportInterval(&out, false, false, false, nullptr);
		want += expectedLine(0);
		// Closing writes out what is still buffered; the file is read back just after.
		out.close();
		EXPECT_EQ(readFile(path_), want);
	}
	EXPECT_FALSE(pm.headerDue);
}

// One merge is moved to the cumulative copy by an interval report, then two more stay in the
// interval until the total is asked for. Reads therefore go from 2 with 4 pending to 6 with 0
// pending.
TEST_F(PerfMetricsTest, TotalSumsIntervalsAndLaterMerges) {
	WorkerSets w;
	w.mergeInto(pm, true);
	// With neither a file nor stderr nothing is printed, yet the interval still has to move.
	pm.reportInterval(nullptr, false, false, true, nullptr);
	w.mergeInto(pm, true);
	w.mergeInto(pm, true);
	EXPECT_EQ(pm.outerLoop.reads, 2u);
	EXPECT_EQ(pm.outerLoopIncr.reads, 4u);
	pm.reportInterval(nullptr, false, true, false, nullptr);
	EXPECT_EQ(pm.outerLoop.reads, 6u);
	EXPECT_EQ(pm.outerLoopIncr.reads, 0u);
	EXPECT_EQ(pm.reporting.paired, 24u);
	EXPECT_EQ(pm.sseU8Mate.nRej, 3 * 115u);
	EXPECT_EQ(pm.btFiltDom, 3 * 118u);
	EXPECT_EQ(pm.btFiltStartIncr, 0u);
	// The spliced-search set has a single running copy, so three merges give 3 * 128 = 384
	// whichever reports came between them.
	EXPECT_EQ(pm.splicedSearch.localatts, 3 * 128u);
	// Null sets are skipped; the counts still add.
	pm.merge(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
	         nullptr, 1, 2, 3, nullptr, false);
	EXPECT_EQ(pm.btFiltScoreIncr, 2u);
	EXPECT_EQ(pm.outerLoopIncr.reads, 0u);
}

// With nothing merged, the header and a full line must still appear. The memory columns come from
// the tally and need not be zero.
TEST_F(PerfMetricsTest, EmptyRunWritesHeaderAndZeroLine) {
	testing::internal::CaptureStderr();
	pm.reportInterval(nullptr, true, true, false, nullptr);
	std::string err = testing::internal::GetCapturedStderr();
	std::string zeros = std::to_string(fixedClock());
	for (int c = 2; c <= 118; c++) zeros += "\t0";
	zeros += "\t" + memColumns();
	for (int c = 128; c <= 134; c++) zeros += "\t0";
	EXPECT_EQ(err, std::string(kHeader) + zeros + "\n");
}

// A name adds a Name column to the header and starts each line. The reset in between clears the
// counters but leaves the header marked as written, so the second line follows without another
// header.
TEST_F(PerfMetricsTest, NamedLinesAndResetKeepsHeaderWritten) {
	SStringExpandable<char> name("read_7/1");
	WorkerSets w;
	w.mergeInto(pm, false);
	OutFileBuf out(path_.c_str(), false);
	pm.reportInterval(&out, false, true, true, &name);
	pm.reset();
	EXPECT_EQ(pm.outerLoop.reads, 0u);
	EXPECT_EQ(pm.splicedSearch.localatts, 0u);
	// Without an output nothing is written, but the counters still move.
	w.mergeInto(pm, false);
	pm.reportInterval(nullptr, false, false, true, &name);
	EXPECT_EQ(pm.outerLoop.reads, 2u);
	// Drops the counters moved by the silent report, so the next line must be zeros.
	pm.reset();
	pm.reportInterval(&out, false, true, true, &name);
	out.close();
	std::string zeros = "read_7/1\t" + std::to_string(fixedClock());
	for (int c = 2; c <= 118; c++) zeros += "\t0";
	zeros += "\t" + memColumns();
	for (int c = 128; c <= 134; c++) zeros += "\t0";
	EXPECT_EQ(readFile(path_),
	          "Name\t" + std::string(kHeader) + "read_7/1\t" + expectedLine(-1) + zeros + "\n");
}

// Merging and reporting are both checked against the same lock. Each pass merges 2 reads and moves
// them to the cumulative copy, which gives 4 after two passes.
TEST_F(PerfMetricsTest, LockTakenOnlyWhenAsked) {
	WorkerSets w;
	for (bool lk : {false, true}) {
		expectLockBehaviour(pm.lock, [&] { w.mergeInto(pm, lk); }, lk);
		expectLockBehaviour(pm.lock, [&] { pm.reportInterval(nullptr, false, false, lk, nullptr); },
		                    lk);
	}
	EXPECT_EQ(pm.outerLoop.reads, 4u);
}

TEST_F(PerfMetricsTest, TwoThreadsMergingAndReportingLoseNothing) {
	WorkerSets w;
	const int kRounds = 3000;
	auto work = [&] {
		for (int i = 0; i < kRounds; i++) {
			w.mergeInto(pm, true);
			// Each thread reports six times among its merges. Moving the interval and clearing it
			// must happen under one hold of the lock, or a merge falling between the two steps
			// would be lost.
			if (i % 500 == 0) pm.reportInterval(nullptr, false, false, true, nullptr);
		}
	};
	std::thread t1(work), t2(work);
	t1.join();
	t2.join();
	// Both threads have ended, so no lock is needed. This moves what was merged since the last
	// interval report into the cumulative copy.
	pm.reportInterval(nullptr, false, true, false, nullptr);
	// Each sum is a column number times the 6,000 merges, for example 7 * 6,000 = 42,000
	// unfiltered bases.
	const uint64_t n = 2 * kRounds;
	EXPECT_EQ(pm.outerLoop.unfilteredBases, 7 * n);
	EXPECT_EQ(pm.walk.reports, 32 * n);
	EXPECT_EQ(pm.reporting.unpFail, 22 * n);
	EXPECT_EQ(pm.sseI16Extend.dps, 56 * n);
	EXPECT_EQ(pm.btFiltStart, 116 * n);
	EXPECT_EQ(pm.splicedSearch.localgenomecoords, 134 * n);
}

// Looks at the program-wide object. The other tests in this file work on a fixture's own
// PerfMetrics, so they leave this one as it was constructed.
TEST(GlobalMetricsTest, StartsClearedWithHeaderDue) {
	EXPECT_TRUE(metrics.headerDue);
	EXPECT_EQ(metrics.outerLoop.reads, 0u);
	EXPECT_EQ(metrics.splicedSearch.localatts, 0u);
}

// ---------------------------------------------------------------------------
// Per-read metrics.

TEST(PerReadMetricsTest, ResetKeepsStartTimeAndClearsTheRest) {
	PerReadMetrics prm;
	EXPECT_EQ(prm.mateValue1, MIN_I64);
	prm.startTime.tv_sec = 12345;
	prm.startTime.tv_usec = 678;
	prm.countZf = 9;
	prm.countXP5 = 5;
	prm.countYu = 1;
	prm.mateValue1 = 3;
	prm.mateValue2 = -4;
	prm.fmOps.ops.push_back(FmStringOp{true, 1, 0});
	prm.reset();
	EXPECT_EQ(prm.startTime.tv_sec, 12345);
	EXPECT_EQ(prm.startTime.tv_usec, 678);
	EXPECT_EQ(prm.countZf + prm.countXP5 + prm.countYu, 0u);
	EXPECT_EQ(prm.mateValue1, MIN_I64);
	EXPECT_EQ(prm.mateValue2, MIN_I64);
	EXPECT_TRUE(prm.fmOps.ops.empty());
}

// An operation whose flag is true prints as A with one number, and its third field is left out:
// the 99 does not appear. A false flag prints F with both numbers. Semicolons stand between
// operations, with none at the end.
TEST(FmStringTest, PrintForms) {
	struct Case {
		std::vector<FmStringOp> ops;
		const char* want;
	} cases[] = {
	    {{}, ""},
	    {{{true, 3, 0}, {false, -2, 7}, {true, 0, 0}}, "A,3;F,-2,7;A,0"},
	    {{{false, -5, 0}}, "F,-5,0"},
	    {{{false, MIN_I64, MAX_U64}}, "F,-9223372036854775808,18446744073709551615"},
	    {{{true, MAX_I64, 99}}, "A,9223372036854775807"},
	};
	for (const Case& c : cases) {
		FmString fs;
		for (const FmStringOp& op : c.ops) fs.ops.push_back(op);
		// The prefix shows that print() appends to the string and does not replace what is there.
		SStringExpandable<char> out("ZM:Z:");
		// Room for 20 characters and the terminating zero. Both MAX_U64, with 20 digits, and
		// MIN_I64, with a sign and 19 digits, need the full length.
		char scratch[21];
		fs.print(out, scratch);
		EXPECT_EQ(std::string(out.buf(), out.length()), std::string("ZM:Z:") + c.want);
		// Reset empties the list for the next read.
		fs.reset();
		// Without this the earlier text would still be there and the length could not show that an
		// empty list prints nothing.
		out.clear();
		fs.print(out, scratch);
		EXPECT_EQ(out.length(), 0u);
	}
}

}  // namespace
