/*
 * Checks in which order an output queue releases the texts of finished reads, by comparing the
 * file with the expected text. A read is begun by creating an OutputQueueMark and its text is
 * handed over when the mark goes out of scope. With reordering, texts wait until a long enough
 * leading run is complete or a flush is forced; without it they go out as they finish. Further
 * tests share one queue among four threads and write to a device that is always full.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "outq.h"
#include "support/temp_dir.h"
#include "threads.h"

namespace {

typedef OutputQueue::TextBuf TextBuf;

// An output file in a fresh temporary path, read back after closing.
struct OutFile {
	// The path comes from the temporary file, so file has to stay declared before path.
	OutFile() : path(file.path()) { buf.reset(new OutFileBuf(path, false)); }
	std::string text() {
		// Closing writes out what is still buffered, so flush the queue before calling this.
		buf->close();
		std::ifstream in(path);
		std::stringstream ss;
		ss << in.rdbuf();
		return ss.str();
	}
	test_support::TempFile file;
	std::string path;
	std::unique_ptr<OutFileBuf> buf;
};

std::string lineOf(uint64_t id) { return "r" + std::to_string(id) + "\n"; }

void finish(OutputQueue& q, uint64_t id, const std::string& text) {
	TextBuf b;
	b.install(text.c_str(), text.length());
	// The mark hands the text over as it is destroyed at the closing brace. The buffer is declared
	// before it and so is still alive then.
	OutputQueueMark mark(q, b, id, 0);
}

void finish(OutputQueue& q, uint64_t id) { finish(q, id, lineOf(id)); }

std::string lines(std::initializer_list<uint64_t> ids) {
	std::string s;
	for (uint64_t i : ids) s += lineOf(i);
	return s;
}

}  // namespace

TEST(OutputQueue, WithoutReorderingWritesInFinishingOrder) {
	OutFile f;
	OutputQueue q(*f.buf, false, 1, false);
	finish(q, 2);
	finish(q, 0);
	finish(q, 1);
	// All three are out with no flush call.
	EXPECT_EQ(3u, q.numFlushed());
	EXPECT_EQ(lines({2, 0, 1}), f.text());
}

TEST(OutputQueue, ReorderingHoldsRunsShorterThanEight) {
	// A release needs eight finished reads in a row from the next expected id. In the gap case 3
	// is missing, so the leading run is 0 to 2 and the seven reads behind the gap do not help.
	struct Case {
		const char* what;
		std::vector<uint64_t> order;  // finishing order
		uint64_t flushedBeforeForce;
	} cases[] = {
	    {"0..6 in order stay buffered", {0, 1, 2, 3, 4, 5, 6}, 0},
	    {"the eighth releases the run", {0, 1, 2, 3, 4, 5, 6, 7}, 8},
	    {"1..9 wait for 0, then all ten go", {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, 10},
	    {"a gap stops the run", {0, 1, 2, 4, 5, 6, 7, 8, 9, 10}, 0},
	    {"five are left for the forced flush", {0, 1, 2, 3, 4}, 0},
	};
	for (const Case& c : cases) {
		OutFile f;
		OutputQueue q(*f.buf, true, 1, false);
		for (uint64_t id : c.order) finish(q, id);
		EXPECT_EQ(c.flushedBeforeForce, q.numFlushed()) << c.what;
		EXPECT_EQ(c.order.size(), q.numFinished()) << c.what;
		q.flush(true, true);
		std::vector<uint64_t> sorted = c.order;
		std::sort(sorted.begin(), sorted.end());
		// The forced flush writes only the leading run of finished reads.
		std::string expect;
		// For the gap case the sorted ids are 0, 1, 2, 4 and so on; the loop stops at index 3, so
		// three lines are expected.
		for (size_t i = 0; i < sorted.size() && sorted[i] == i; i++) expect += lineOf(i);
		EXPECT_EQ(expect, f.text()) << c.what;
		EXPECT_TRUE(q.repOk());
	}
}

TEST(OutputQueue, SkippedReadsEmptyTextsAndTheCounters) {
	OutFile f;
	// The last argument sets the first expected id to 1000, so 1001 has to wait for it.
	OutputQueue q(*f.buf, true, 1, false, 1000);
	finish(q, 1001);
	finish(q, 1000, "");  // an empty text still takes its slot
	finish(q, 1002);
	q.flush(true, true);
	EXPECT_EQ(lines({1001, 1002}), f.text());
	EXPECT_EQ(3u, q.numStarted());
	EXPECT_EQ(3u, q.numFinished());
	EXPECT_EQ(3u, q.numFlushed());
	// Slots are reused after a flush: the next window starts at 1003.
	OutFile g;
	OutputQueue q2(*g.buf, true, 1, false);
	// Twenty reads make two runs of eight and leave 16 to 19 for the forced flush. The texts
	// differ in length and letter, so one left over in a reused slot would show.
	for (uint64_t id = 0; id < 20; id++) finish(q2, id, std::string(id * 50, 'a' + id % 26) + "\n");
	q2.flush(true, true);
	std::string expect;
	for (uint64_t id = 0; id < 20; id++) expect += std::string(id * 50, 'a' + id % 26) + "\n";
	EXPECT_EQ(expect, g.text());
}

namespace {

// The queue and the id counter are shared by the threads and not owned here; both must outlive
// them.
struct WorkerArgs {
	OutputQueue* q;
	std::atomic<uint64_t>* next;
	uint64_t nreads;
	size_t textLen;
	size_t tid;
};

// Text of read id: one long line of a letter that depends on the id, so
// interleaved writes of two reads would show.
std::string bigText(uint64_t id, size_t len) {
	return std::to_string(id) + ":" + std::string(len, (char)('a' + id % 26)) + "\n";
}

// The atomic counter gives each id to a single thread, and a thread stops once it draws one beyond
// the last read.
void worker(void* vp) {
	WorkerArgs* a = static_cast<WorkerArgs*>(vp);
	TextBuf b;
	while (true) {
		uint64_t id = a->next->fetch_add(1);
		if (id >= a->nreads) break;
		b.clear();
		// Created before the text exists and destroyed at the end of the pass, so the queue sees
		// the read start early and receives the filled buffer.
		OutputQueueMark mark(*a->q, b, id, a->tid);
		// Uneven work so that reads finish out of order.
		for (uint64_t k = 0; k < (id * 7 + a->tid * 13) % 50; k++) sched_yield();
		std::string t = bigText(id, a->textLen);
		b.append(t.c_str(), t.length());
	}
}

std::string runThreads(bool reorder, uint64_t nreads, size_t textLen,
                       uint64_t& started, uint64_t& finished, uint64_t& flushed) {
	OutFile f;
	const size_t nthreads = 4;
	OutputQueue q(*f.buf, reorder, nthreads, true);
	std::atomic<uint64_t> next(0);
	// Sized up front, because the threads keep pointers to the elements and growing the vector
	// would move them.
	std::vector<WorkerArgs> args(nthreads);
	std::vector<std::unique_ptr<tthread::thread>> threads;
	for (size_t t = 0; t < nthreads; t++) {
		args[t] = WorkerArgs{&q, &next, nreads, textLen, t + 1};
		threads.emplace_back(new tthread::thread(worker, &args[t]));
	}
	// All workers must be done before the final flush, which writes any leading run still too
	// short to have been released.
	for (auto& t : threads) t->join();
	q.flush(true, true);
	started = q.numStarted();
	finished = q.numFinished();
	flushed = q.numFlushed();
	return f.text();
}

}  // namespace

TEST(OutputQueue, SeveralThreadsReorderedOutputFollowsTheInput) {
	const uint64_t n = 500;
	uint64_t s, fi, fl;
	std::string out = runThreads(true, n, 300, s, fi, fl);
	std::string expect;
	for (uint64_t id = 0; id < n; id++) expect += bigText(id, 300);
	EXPECT_TRUE(out == expect);
	EXPECT_EQ(n, s);
	EXPECT_EQ(n, fi);
	EXPECT_EQ(n, fl);
}

TEST(OutputQueue, SeveralThreadsUnorderedOutputHasWholeReads) {
	const uint64_t n = 300;
	uint64_t s, fi, fl;
	// Texts longer than the file buffer go straight to the file.
	std::string out = runThreads(false, n, 20000, s, fi, fl);
	std::vector<std::string> got;
	std::istringstream in(out);
	for (std::string line; std::getline(in, line);) got.push_back(line + "\n");
	std::vector<std::string> expect;
	for (uint64_t id = 0; id < n; id++) expect.push_back(bigText(id, 20000));
	// Threads finish in no fixed order, so both sides are sorted; a torn or mixed line would still
	// differ.
	std::sort(got.begin(), got.end());
	std::sort(expect.begin(), expect.end());
	EXPECT_TRUE(got == expect);
	EXPECT_EQ(n, fl);
}

TEST(OutputQueue, WriteFailureIsThrownAndReleasesTheLock) {
	if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
	for (bool reorder : {false, true}) {
		std::unique_ptr<OutFileBuf> ob(new OutFileBuf("/dev/full", false));
		OutputQueue q(*ob, reorder, 2, true);
		// Twice the file buffer, so the write reaches the full device at once instead of staying
		// in memory.
		std::string big(OutFileBuf::BUF_SZ * 2, 'x');
		if (reorder) {
			// Reads 1 to 7 are only held back, waiting for 0. Finishing 0 completes the run of
			// eight and triggers the failing write.
			for (uint64_t id = 1; id < 8; id++) finish(q, id, big);
		}
		EXPECT_THROW(finish(q, 0, big), int) << reorder;
		// The lock was released on the way out: the queue is still usable.
		q.beginRead(100, 0);
		// With reordering 7 + 1 + 1 reads were begun, without it 1 + 1.
		EXPECT_EQ(reorder ? 9u : 2u, q.numStarted());
		try {
			// Closing may fail again on the full device, which is not what is tested here.
			ob->close();
		} catch (int) {
		}
	}
}
