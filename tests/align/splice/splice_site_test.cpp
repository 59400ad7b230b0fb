// The splice-site database: junctions learned from alignments, the order
// and windows of the queries against a std::map oracle, locking and memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <thread>
#include <tuple>

#include "splice_test_util.h"

// Reaches the per-reference locks of a database.
class SpliceSiteDBLockPeer {
public:
	// Returns a reference to the mutex the database itself holds for ref, not a copy, so a test
	// that locks it stands in the way of any call on that reference that takes the lock.
	static tthread::fast_mutex& lock(const SpliceSiteDB& db, uint32_t ref) {
		return db._refLocks[ref];
	}
};

namespace {

// Oracle key in the database's order: ref, left, right, fw first, canonical first.
typedef std::tuple<uint32_t, uint32_t, uint32_t, bool, bool> Key;
// The two flags are stored negated because false sorts before true: a forward canonical junction
// ends in (false, false) and so comes first among junctions with equal coordinates. Code that
// unpacks a Key must negate them again.
Key key(const SpliceSitePos& p) {
	return Key(p.ref(), p.left(), p.right(), !p.fw(), !p.canonical());
}
Key key(uint32_t ref, uint32_t l, uint32_t r, bool fw, bool can) {
	return Key(ref, l, r, !fw, !can);
}

std::vector<Key> keys(const EList<SpliceSite>& l) {
	std::vector<Key> v;
	for (size_t i = 0; i < l.size(); i++) v.push_back(key(l[i]));
	return v;
}

// Collects junctions whose left coordinate lies in [right, right + range - 1], in the order the
// database returns them, so a comparison checks order as well as content.
std::vector<Key> rightSites(SpliceSiteDB& db, uint32_t ref, uint32_t right, uint32_t range) {
	EList<SpliceSite> l;
	db.getRightSpliceSites(ref, right, range, l);
	return keys(l);
}

// The mirror query: it selects by right coordinate, over [left - range + 1, left].
std::vector<Key> leftSites(SpliceSiteDB& db, uint32_t ref, uint32_t left, uint32_t range) {
	EList<SpliceSite> l;
	db.getLeftSpliceSites(ref, left, range, l);
	return keys(l);
}

// The site is both query and answer. On a hit the database fills in fields such as the smallest
// read id; on a miss the caller gets back the coordinates it asked for.
SpliceSite lookup(SpliceSiteDB& db, uint32_t ref, uint32_t l, uint32_t r, bool fw, bool can,
                  bool* found) {
	SpliceSite s(ref, l, r, fw, can);
	*found = db.getSpliceSite(s);
	return s;
}

}  // namespace

// With the read at offset 1000, a splice at read position 20 gives left = 1000 + 20 - 1 = 1019,
// the last base before the intron, and right = 1019 + 500 + 1 = 1520, the first base after it. An
// earlier read gap uses up one more reference base and moves both up by one; a reference gap moves
// both down by one.
TEST_F(SpliceDBTest, JunctionCoordinatesAndAnchors) {
	struct Case {
		const char* what;
		std::vector<Edit> edits;
		std::vector<Key> expect;
	};
	// Anchors are measured between neighbouring splices too, with a minimum of 15. Splices at 30
	// and 44 leave a 14-base exon that fails both. With splices at 30, 60 and 90 the last exon has
	// 10 bases, so just the splice at 90 goes; the one at 60 gives left = 1000 + 59 + 100 = 1159,
	// as the first intron counts as well.
	const std::vector<Case> cases = {
	    {"plain splice", {spl(20, 500)}, {key(0, 1019, 1520, true, true)}},
	    {"read gap before", {readGap(10), spl(20, 500)}, {key(0, 1020, 1521, true, true)}},
	    {"reference gap before", {refGap(10), spl(20, 500)}, {key(0, 1018, 1519, true, true)}},
	    {"mismatches change nothing", {mm(3), mm(19), spl(20, 500), mm(20)},
	     {key(0, 1019, 1520, true, true)}},
	    {"left anchor 15", {spl(15, 10)}, {key(0, 1014, 1025, true, true)}},
	    {"left anchor 14", {spl(14, 10)}, {}},
	    {"right anchor 15", {spl(85, 10)}, {key(0, 1084, 1095, true, true)}},
	    {"right anchor 14", {spl(86, 10)}, {}},
	    {"middle exon 14 drops both", {spl(30, 100), spl(44, 200)}, {}},
	    {"middle exon 15 keeps both", {spl(30, 100), spl(45, 200)},
	     {key(0, 1029, 1130, true, true), key(0, 1144, 1345, true, true)}},
	    {"short last exon drops only the second", {spl(30, 100), spl(60, 200), spl(90, 5)},
	     {key(0, 1029, 1130, true, true), key(0, 1159, 1360, true, true)}},
	    {"non-canonical", {spl(50, 30, SPL_UNKNOWN)}, {key(0, 1049, 1080, true, false)}},
	    {"reverse motif", {spl(50, 30, SPL_RC)}, {key(0, 1049, 1080, false, true)}},
	};
	for (const Case& c : cases) {
		auto db = makeDB();
		EXPECT_TRUE(add(*db, 0, 1000, true, 100, c.edits, 7)) << c.what;
		// The window from 0 over 100000 positions covers the whole 5000-base reference, so an
		// unexpected junction would show up here.
		EXPECT_EQ(c.expect, rightSites(*db, 0, 0, 100000)) << c.what;
		EXPECT_EQ(c.expect.size(), db->size(0)) << c.what;
		EXPECT_TRUE(db->repOk());
	}
}

// Stores one alignment twice, described from either read strand, and expects the same junctions.
// The gaps lie before each splice in turn, so a walk in the wrong direction would shift the
// coordinates.
TEST_F(SpliceDBTest, ReverseStrandMatchesForward) {
	const size_t len = 100;
	EditList fwEd;
	for (const Edit& e : {mm(5), readGap(22), spl(30, 300), refGap(48), spl(60, 40, SPL_RC)}) {
		fwEd.push_back(e);
	}
	EditList rcEd = fwEd;
	// Edit positions count from the read's 5' end, so the same edits on a reverse-strand read must
	// be mirrored over its 100 bases.
	Edit::invertPoss(rcEd, len, false);
	// Kept to show at the end that adding the junctions leaves the alignment's own edits as they
	// were, even if they are turned round on the way.
	const EditList rcBefore = rcEd;
	auto fwDb = makeDB(), rcDb = makeDB();
	Read rd;
	AlnRes fwRes, rcRes;
	makeAln(rd, fwRes, 1, 5000, true, len, fwEd, 3);
	EXPECT_TRUE(fwDb->addSpliceSite(rd, fwRes, 15));
	makeAln(rd, rcRes, 1, 5000, false, len, rcEd, 3);
	EXPECT_TRUE(rcDb->addSpliceSite(rd, rcRes, 15));
	ASSERT_EQ(2u, fwDb->size(1));
	EXPECT_EQ(rightSites(*fwDb, 1, 0, 100000), rightSites(*rcDb, 1, 0, 100000));
	EXPECT_TRUE(rcRes.ned() == rcBefore);
}

// Tells two outcomes apart: false means the alignment was turned away, for soft clipping or
// because the database does not collect, while true says nothing about how many junctions were
// stored.
TEST_F(SpliceDBTest, RefusedAlignments) {
	EditList ed;
	ed.push_back(spl(50, 30));
	Read rd;
	AlnRes clipped;
	makeAln(rd, clipped, 0, 1000, true, 100, ed, 1, 3);
	auto db = makeDB();
	EXPECT_FALSE(db->addSpliceSite(rd, clipped, 15));
	EXPECT_EQ(0u, db->size(0));
	auto readOnly = makeDB(false, false, true);
	EXPECT_FALSE(add(*readOnly, 0, 1000, true, 100, {spl(50, 30)}, 1));
	EXPECT_EQ(0u, readOnly->size(0));
	// No junction qualifies, yet the alignment was taken.
	EXPECT_TRUE(add(*db, 0, 1000, true, 100, {spl(5, 30)}, 1));
	EXPECT_TRUE(add(*db, 0, 1000, true, 100, {mm(5)}, 1));
	EXPECT_EQ(0u, db->size(0));
}

TEST_F(SpliceDBTest, SmallestReadIdAndFileOrigin) {
	auto db = makeDB();
	// The smallest id comes neither first nor last, so keeping the first or the latest id would
	// both fail.
	for (uint64_t id : {500, 200, 300}) add(*db, 0, 1000, true, 100, {spl(50, 30)}, id);
	bool found = false;
	SpliceSite s = lookup(*db, 0, 1049, 1080, true, true, &found);
	ASSERT_TRUE(found);
	EXPECT_EQ(200u, s._minReadId);
	EXPECT_FALSE(s._fromFile);
	EXPECT_EQ(1u, db->size(0));

	readText(*db, "chr2\t99\t200\t+\n");
	// Offset 51 with a splice at 49 gives left = 51 + 49 - 1 = 99 and right = 99 + 100 + 1 = 200,
	// exactly the file's site. The entry keeps read id 0 and its file origin, and no second one is
	// made.
	add(*db, 1, 51, true, 100, {spl(49, 100)}, 9);  // the same junction, learned
	s = lookup(*db, 1, 99, 200, true, true, &found);
	ASSERT_TRUE(found);
	EXPECT_EQ(0u, s._minReadId);
	EXPECT_TRUE(s._fromFile);
	EXPECT_EQ(1u, db->size(1));
}

// A learned junction serves a read when the read's id is at least the junction's smallest id plus
// the distance: with id 200 and distance 1000, read 1199 is refused and read 1200 accepted.
// Switching learned sites off overrides this for them but not for sites from a file.
TEST_F(SpliceDBTest, LearnedJunctionsServeReadsByTheReadIdRule) {
	auto db = makeDB();
	add(*db, 0, 1000, true, 100, {spl(50, 30)}, 200);
	readText(*db, "chr1\t2000\t2500\t+\n");
	bool found = false;
	const SpliceSite learned = lookup(*db, 0, 1049, 1080, true, true, &found);
	ASSERT_TRUE(found);
	const SpliceSite file = lookup(*db, 0, 2000, 2500, true, true, &found);
	ASSERT_TRUE(found);
	struct Case {
		bool on;
		uint64_t distance, rdid;
		bool learnedUsable;
	} cases[] = {
	    {true, 0, 199, false},    {true, 0, 200, true},     // as built: distance 0
	    {true, 1000, 1199, false}, {true, 1000, 1200, true},
	    {false, 0, 1000000, false},                          // off: collected only
	};
	for (const Case& c : cases) {
		db->useLearned(c.on, c.distance);
		EXPECT_EQ(c.learnedUsable, db->usable(learned, c.rdid)) << c.distance << " " << c.rdid;
		EXPECT_TRUE(db->usable(file, 0)) << c.distance;  // files always
	}
}

TEST_F(SpliceDBTest, ExactLookupAndStrandVariants) {
	auto db = makeDB();
	// Added in the order ".", "-", "+", so the sorted result below cannot come from insertion
	// order. A splice of unknown motif is stored as forward and non-canonical, which is why a
	// lookup for reverse and non-canonical finds nothing.
	add(*db, 0, 1000, true, 100, {spl(50, 30, SPL_UNKNOWN)}, 1);
	add(*db, 0, 1000, true, 100, {spl(50, 30, SPL_RC)}, 2);
	add(*db, 0, 1000, true, 100, {spl(50, 30, SPL_FW)}, 3);
	bool found = true;
	lookup(*db, 0, 1049, 1080, true, true, &found);
	EXPECT_TRUE(found);
	lookup(*db, 0, 1049, 1080, false, false, &found);
	EXPECT_FALSE(found);
	lookup(*db, 1, 1049, 1080, true, true, &found);
	EXPECT_FALSE(found);
	const SpliceSite untouched = lookup(*db, 0, 1049, 1081, true, true, &found);
	EXPECT_FALSE(found);
	EXPECT_EQ(1081u, untouched.right());
	// "+", then ".", then "-" at equal coordinates, in both windows.
	const std::vector<Key> all = {key(0, 1049, 1080, true, true), key(0, 1049, 1080, true, false),
	                              key(0, 1049, 1080, false, true)};
	EXPECT_EQ(all, rightSites(*db, 0, 1049, 1));
	EXPECT_EQ(all, leftSites(*db, 0, 1080, 1));
}

TEST_F(SpliceDBTest, InclusiveWindows) {
	auto db = makeDB();
	// Junctions with right at 984..1017 and left two below (one-base introns).
	for (uint32_t x = 984; x <= 1017; x++) readText(*db, "chr1 " + std::to_string(x - 2) + " " +
	                                                     std::to_string(x) + " +\n");
	// Range counts positions including the starting one: 16 positions ending at 1000 begin at 1000
	// - 16 + 1 = 985, and 16 starting at 1000 end at 1015.
	std::vector<Key> l = leftSites(*db, 0, 1000, 16);
	ASSERT_EQ(16u, l.size());
	EXPECT_EQ(985u, std::get<2>(l.front()));
	EXPECT_EQ(1000u, std::get<2>(l.back()));
	std::vector<Key> r = rightSites(*db, 0, 1000, 16);
	ASSERT_EQ(16u, r.size());
	EXPECT_EQ(1000u, std::get<1>(r.front()));
	EXPECT_EQ(1015u, std::get<1>(r.back()));
	// The lists are appended to, not cleared.
	EList<SpliceSite> acc;
	db->getLeftSpliceSites(0, 1000, 1, acc);
	db->getLeftSpliceSites(0, 1000, 1, acc);
	EXPECT_EQ(2u, acc.size());
	// Edge of the offset range: left 0 with range 1, right 2^32-1 with range 1.
	EXPECT_TRUE(leftSites(*db, 0, 0, 1).empty());
	// Here right + range would wrap round to 0 in 32 bits, so the window's end has to be worked
	// out without that sum.
	EXPECT_TRUE(rightSites(*db, 0, 0xffffffffu, 1).empty());
}

TEST_F(SpliceDBTest, QueriesOffStillCollect) {
	// Collecting is on and querying off. Lookups, windows and size() then act as if the database
	// were empty, while print() still writes what was collected.
	auto db = makeDB(false, true, false);
	add(*db, 0, 1000, true, 100, {spl(50, 30)}, 1);
	bool found = true;
	lookup(*db, 0, 1049, 1080, true, true, &found);
	EXPECT_FALSE(found);
	EXPECT_TRUE(rightSites(*db, 0, 0, 100000).empty());
	EXPECT_TRUE(leftSites(*db, 0, 100000, 100000).empty());
	EXPECT_EQ(0u, db->size(0));
	EXPECT_EQ("chr1\t1049\t1080\t+\n", printed(*db));
}

TEST_F(SpliceDBTest, RandomAdditionsAgainstOracle) {
	std::mt19937 rng(12345);
	auto db = makeDB();
	std::map<Key, uint64_t> oracle;  // junction -> smallest read id
	// Reference 0 gets more junctions than one pool holds (8,192).
	const int counts[3] = {20000, 3000, 500};
	for (uint32_t ref = 0; ref < 3; ref++) {
		for (int n = 0; n < counts[ref]; n++) {
			// The narrow range of positions makes repeated junctions likely, which exercises the
			// smallest-id rule. The read is placed at left - 49 with its splice at 50, so the
			// junction's left coordinate is (left - 49) + 50 - 1 = left.
			const uint32_t left = 49 + rng() % (ref == 0 ? 4000 : 300);
			const uint32_t len = 1 + rng() % 40;
			const uint8_t dir = 1 + rng() % 3;
			const uint64_t rdid = rng() % 100000;
			add(*db, ref, left - 49, true, 100, {spl(50, len, dir)}, rdid);
			Key k = key(ref, left, left + len + 1, dir != SPL_RC, dir != SPL_UNKNOWN);
			auto it = oracle.find(k);
			if (it == oracle.end() || rdid < it->second) oracle[k] = rdid;
		}
	}
	ASSERT_TRUE(db->repOk());
	size_t perRef[3] = {0, 0, 0};
	for (const auto& kv : oracle) perRef[std::get<0>(kv.first)]++;
	// Makes sure the random draw really went past one pool; otherwise growth to a second pool
	// would go untested.
	ASSERT_GT(perRef[0], 8192u);
	for (uint32_t ref = 0; ref < 3; ref++) EXPECT_EQ(perRef[ref], db->size(ref));
	for (const auto& kv : oracle) {
		bool found = false;
		const Key& k = kv.first;
		SpliceSite s = lookup(*db, std::get<0>(k), std::get<1>(k), std::get<2>(k),
		                      !std::get<3>(k), !std::get<4>(k), &found);
		ASSERT_TRUE(found);
		EXPECT_EQ(kv.second, s._minReadId);
	}
	for (int q = 0; q < 400; q++) {
		const uint32_t ref = rng() % 3;
		const uint32_t range = 1 + rng() % 60;
		// Starting at range or higher keeps the first position of a left window, at - range + 1,
		// from falling below zero in unsigned arithmetic.
		const uint32_t at = range + rng() % 4200;
		std::vector<Key> expRight, expLeft;
		for (const auto& kv : oracle) {
			const Key& k = kv.first;
			if (std::get<0>(k) != ref) continue;
			if (std::get<1>(k) >= at && std::get<1>(k) <= at + range - 1) expRight.push_back(k);
			// Written as a sum to avoid an unsigned subtraction: for at 1000 and range 16, right
			// 985 passes since 985 + 16 = 1001, and 984 does not.
			if (std::get<2>(k) + range >= at + 1 && std::get<2>(k) <= at) expLeft.push_back(k);
		}
		// Left queries come by right coordinate first.
		std::sort(expLeft.begin(), expLeft.end(), [](const Key& a, const Key& b) {
			return std::make_tuple(std::get<2>(a), std::get<1>(a), std::get<3>(a), std::get<4>(a)) <
			       std::make_tuple(std::get<2>(b), std::get<1>(b), std::get<3>(b), std::get<4>(b));
		});
		ASSERT_EQ(expRight, rightSites(*db, ref, at, range)) << ref << " " << at << " " << range;
		ASSERT_EQ(expLeft, leftSites(*db, ref, at, range)) << ref << " " << at << " " << range;
	}
	// The written form lists every junction in oracle order.
	std::string expect;
	for (const auto& kv : oracle) {
		const Key& k = kv.first;
		SpliceSitePos p(std::get<0>(k), std::get<1>(k), std::get<2>(k), !std::get<3>(k),
		                !std::get<4>(k));
		// Names are written up to their first blank ("chr 3" as "chr").
		const std::string& n = names()[p.ref()];
		expect += n.substr(0, n.find(' ')) + "\t" + std::to_string(p.left()) + "\t" +
		          std::to_string(p.right()) + "\t" + p.strandChar() + "\n";
	}
	EXPECT_EQ(expect, printed(*db));
}

// Holds one reference's lock while a second thread works on that reference. The thread may wait
// only if the database is both thread-safe and writable; a database that is never written needs no
// locking for reads.
TEST_F(SpliceDBTest, LockTakenOnlyWhenShared) {
	struct Case {
		bool threadSafe, write, expectBlocked;
	};
	for (const Case& c : {Case{true, true, true}, Case{false, true, false},
	                      Case{true, false, false}}) {
		auto db = makeDB(c.threadSafe, c.write, true);
		readText(*db, "chr2 100 200 +\n");
		tthread::fast_mutex& m = SpliceSiteDBLockPeer::lock(*db, 1);
		m.lock();
		std::atomic<int> done(0);
		std::thread t([&] {
			EList<SpliceSite> l;
			bool found = false;
			lookup(*db, 1, 100, 200, true, true, &found);
			db->getRightSpliceSites(1, 100, 1, l);
			db->getLeftSpliceSites(1, 200, 1, l);
			if (c.write) add(*db, 1, 0, true, 100, {spl(50, 30)}, 1);
			// Stored last, so zero means the thread has not got through its calls. Adding one
			// keeps a finished run apart from zero: a file site plus a learned one gives 3, the
			// file site alone 2.
			done = 1 + (int)db->size(1);
		});
		// Another reference's lock is free either way.
		EXPECT_EQ(0u, db->size(0));
		// Gives an unblocked thread time to finish. A blocked one stays at zero however long the
		// wait.
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		EXPECT_EQ(c.expectBlocked, done.load() == 0) << c.threadSafe << c.write;
		// Must come before join(), or a blocked thread would never end.
		m.unlock();
		t.join();
		EXPECT_EQ(c.write ? 3 : 2, done.load());
	}
}

// The stored result must not depend on the order of additions: the set of junctions and the
// smallest read id of each come out the same however the threads interleave.
TEST_F(SpliceDBTest, FourThreadsMatchOneThread) {
	std::mt19937 rng(99);
	struct Job {
		uint32_t ref, off, len;
		uint8_t dir;
		uint64_t rdid;
		bool fw;
	};
	std::vector<Job> jobs;
	for (int i = 0; i < 12000; i++) {
		jobs.push_back(Job{(uint32_t)(rng() % 3), (uint32_t)(rng() % 3000),
		                   (uint32_t)(1 + rng() % 30), (uint8_t)(1 + rng() % 3),
		                   (uint64_t)(rng() % 50000), rng() % 2 == 0});
	}
	// Handles every step-th job beginning at from, so four threads with step 4 split the list
	// without overlap and a step of 1 does it all.
	auto run = [&](SpliceSiteDB& db, size_t from, size_t step) {
		// Each call has its own pool, since the alignments of several threads would otherwise draw
		// on the fixture's single one at once.
		EditPool pool;
		for (size_t i = from; i < jobs.size(); i += step) {
			const Job& j = jobs[i];
			EditList ed;
			// Splices at 40 and 70 leave exons of 40, 30 and 30 bases, so both junctions pass the
			// anchor minimum of 15.
			ed.push_back(spl(40, j.len, j.dir));
			ed.push_back(spl(70, j.len + 5, j.dir));
			if (!j.fw) Edit::invertPoss(ed, 100, false);
			Read rd;
			rd.patFw.install(std::string(100, (char)0).data(), 100);
			rd.rdid = j.rdid;
			AlnRes res;
			res.init(100, AlnScore(-5, 0, 0, 0), &ed, 0, ed.size(), nullptr, 0, 0,
			         Coord(j.ref, j.off, j.fw), 100000, &pool, -1, -1, -1, 0, -1, -1, false, 0,
			         0, false, 0, 0);
			db.addSpliceSite(rd, res, 15);
			// Readers run alongside the writers.
			EList<SpliceSite> l;
			db.getRightSpliceSites(j.ref, j.off, 50, l);
			db.getLeftSpliceSites(j.ref, j.off + 100, 50, l);
		}
	};
	auto single = makeDB(false, true, true);
	run(*single, 0, 1);
	auto shared = makeDB(true, true, true);
	{
		std::vector<std::thread> ts;
		// The index is captured by value because the loop changes it while earlier threads may
		// still be starting.
		for (size_t t = 0; t < 4; t++) ts.emplace_back([&, t] { run(*shared, t, 4); });
		for (std::thread& t : ts) t.join();
	}
	ASSERT_TRUE(shared->repOk());
	EXPECT_EQ(printed(*single), printed(*shared));
	for (uint32_t ref = 0; ref < 3; ref++) {
		EList<SpliceSite> a, b;
		single->getRightSpliceSites(ref, 0, 100000, a);
		shared->getRightSpliceSites(ref, 0, 100000, b);
		ASSERT_EQ(a.size(), b.size());
		for (size_t i = 0; i < a.size(); i++) EXPECT_EQ(a[i]._minReadId, b[i]._minReadId);
	}
}

TEST_F(SpliceDBTest, MemoryUnderCategoryThree) {
	const uint64_t before = gMemTally.total(3);
	{
		auto db = makeDB();
		const uint64_t empty = gMemTally.total(3);
		add(*db, 2, 1000, true, 100, {spl(50, 30)}, 1);
		// The first junction of a reference brings a whole pool of 1 MiB.
		EXPECT_GE(gMemTally.total(3), empty + 1048576);
		// The 64 KiB of slack allows for small bookkeeping but not for a second pool.
		EXPECT_LT(gMemTally.total(3), empty + 1048576 + 65536);
	}
	// Read after the scope has destroyed the database, so it shows that the pool and the fixed
	// parts were both given back to the tally.
	EXPECT_EQ(before, gMemTally.total(3));
}

// The reference holds three sequences but two names are given; the constructor reports this on
// stderr and throws an int.
TEST_F(SpliceDBTest, MismatchedReferenceCountIsAnError) {
	EList<std::string> two;
	two.push_back("chr1");
	two.push_back("chr2");
	testing::internal::CaptureStderr();
	EXPECT_THROW(SpliceSiteDB(*ref_, two, false, true, true), int);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Error"));
}

// The streamed form shows the numeric reference id, unlike print(), which writes names, and ends
// each site with a newline.
TEST_F(SpliceDBTest, DiagnosticForm) {
	std::ostringstream o;
	o << SpliceSite(2, 10, 20, false, true) << SpliceSite(0, 1, 2, true, false);
	EXPECT_EQ("2\t10\t20\t-\n0\t1\t2\t+\n", o.str());
}
