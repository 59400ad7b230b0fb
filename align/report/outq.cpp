/*
 * Collects finished reads' text under one mutex and writes it to the output buffer. Without
 * reordering, finishRead writes at once; with it, slot i of three parallel lists stands for read
 * id cur_ + i, and text waits there until the leading slots are finished. beginRead must therefore
 * come before finishRead for the same id.
 */
#include "outq.h"

#include <exception>

#include "assert_helpers.h"
#include "mem_tally.h"

OutputQueue::OutputQueue(OutFileBuf& obuf, bool reorder, size_t nthreads,
                         bool threadSafe, uint64_t rdid)
    : obuf_(obuf),
      cur_(rdid),
      nstarted_(0),
      nfinished_(0),
      nflushed_(0),
      lines_(OUTQ_CAT),
      started_(OUTQ_CAT),
      finished_(OUTQ_CAT),
      reorder_(reorder),
      threadSafe_(threadSafe) {
	assert(nthreads <= 1 || threadSafe);
	(void)nthreads;
}

void OutputQueue::beginRead(uint64_t rdid, size_t threadId) {
	(void)threadId;
	ThreadSafe ts(&mutex_, threadSafe_);
	nstarted_++;
	if (!reorder_) return;
	assert_geq(rdid, cur_);
	size_t slot = (size_t)(rdid - cur_);
	if (slot >= lines_.size()) {
		size_t old = lines_.size();
		lines_.resize(slot + 1);
		started_.resize(slot + 1);
		finished_.resize(slot + 1);
		// A higher id may begin first, so the slots between are opened as not started and hold
		// back the flush until their reads finish.
		for (size_t i = old; i <= slot; i++) {
			lines_[i].clear();
			started_[i] = false;
			finished_[i] = false;
		}
	}
	started_[slot] = true;
	finished_[slot] = false;
}

void OutputQueue::finishRead(const TextBuf& buf, uint64_t rdid, size_t threadId) {
	(void)threadId;
	ThreadSafe ts(&mutex_, threadSafe_);
	if (!reorder_) {
		// Writing under the lock keeps the texts of two workers from mixing.
		obuf_.writeString(buf);
		nfinished_++;
		nflushed_++;
		return;
	}
	assert_geq(rdid, cur_);
	size_t slot = (size_t)(rdid - cur_);
	assert_lt(slot, lines_.size());
	assert(started_[slot]);
	assert(!finished_[slot]);
	lines_[slot] = buf;
	nfinished_++;
	finished_[slot] = true;
	flushImpl(false);
}

void OutputQueue::flush(bool force, bool getLock) {
	if (!reorder_) return;
	// A caller that already holds the mutex must pass getLock as false.
	ThreadSafe ts(&mutex_, getLock && threadSafe_);
	flushImpl(force);
}

void OutputQueue::flushImpl(bool force) {
	size_t nflush = 0;
	while (nflush < finished_.size() && finished_[nflush]) {
		assert(started_[nflush]);
		nflush++;
	}
	// With cur_ at 100 and reads 100 to 106 and 108 finished, the run is 7 and nothing is written;
	// once 107 finishes, all nine go out and cur_ becomes 109. A shorter run left at the end needs
	// a forced flush.
	if (nflush == 0 || (!force && nflush < NFLUSH_THRESH)) return;
	for (size_t i = 0; i < nflush; i++) obuf_.writeString(lines_[i]);
	// Later slots move down into the existing buffers, keeping their room.
	lines_.erase(0, nflush);
	started_.erase(0, nflush);
	finished_.erase(0, nflush);
	cur_ += nflush;
	nflushed_ += nflush;
}

bool OutputQueue::repOk() const {
	assert_eq(lines_.size(), started_.size());
	assert_eq(lines_.size(), finished_.size());
	assert_leq(nflushed_, nfinished_);
	assert_leq(nfinished_, nstarted_);
	for (size_t i = 0; i < finished_.size(); i++) {
		assert(!finished_[i] || started_[i]);
	}
	return true;
}

OutputQueueMark::~OutputQueueMark() noexcept(false) {
	if (std::uncaught_exceptions() == 0) {
		queue_.finishRead(buf_, rdid_, threadId_);
		return;
	}
	// Another error is already on its way out; a second one from the output
	// file would end the process without its message.
	try {
		queue_.finishRead(buf_, rdid_, threadId_);
	} catch (...) {
	}
}
