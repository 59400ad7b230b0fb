#ifndef TOVRA_OUTQ_H_
#define TOVRA_OUTQ_H_

// The single point through which workers write each finished read's text to
// the output file: at once in finishing order, or, with reordering, held per
// read id and written only once every smaller id has been written.

#include <cstddef>
#include <cstdint>

#include "ds.h"
#include "filebuf.h"
#include "sstring.h"
#include "threads.h"

class OutputQueue {
public:
	typedef SStringExpandable<char, 1024, 2> TextBuf;

	// Memory category of the slot lists.
	static const int OUTQ_CAT = 7;
	// Smallest leading run of finished reads written by an unforced flush.
	static const uint64_t NFLUSH_THRESH = 8;

	// rdid: the first read id that reaches the queue (reads skipped before it).
	OutputQueue(OutFileBuf& obuf, bool reorder, size_t nthreads, bool threadSafe,
	            uint64_t rdid = 0);

	void beginRead(uint64_t rdid, size_t threadId);
	void finishRead(const TextBuf& buf, uint64_t rdid, size_t threadId);

	// Writes the leading run of finished reads when it is long enough or when
	// forced; never writes past the first read that has not finished.
	void flush(bool force = false, bool getLock = true);

	uint64_t numStarted() const { return nstarted_; }
	uint64_t numFinished() const { return nfinished_; }
	uint64_t numFlushed() const { return nflushed_; }

	bool repOk() const;

private:
	void flushImpl(bool force);

	OutFileBuf& obuf_;
	uint64_t cur_;
	uint64_t nstarted_;
	uint64_t nfinished_;
	uint64_t nflushed_;
	EList<TextBuf> lines_;
	EList<bool> started_;
	EList<bool> finished_;
	bool reorder_;
	bool threadSafe_;
	tthread::fast_mutex mutex_;
};

// Begins a read on construction and hands the buffer's text to the queue on
// destruction, so each read reaches the queue exactly once however its
// finishing returns.
class OutputQueueMark {
public:
	OutputQueueMark(OutputQueue& queue, const OutputQueue::TextBuf& buf,
	                uint64_t rdid, size_t threadId)
	    : queue_(queue), buf_(buf), rdid_(rdid), threadId_(threadId) {
		queue_.beginRead(rdid_, threadId_);
	}

	~OutputQueueMark() noexcept(false);

	OutputQueueMark(const OutputQueueMark&) = delete;
	OutputQueueMark& operator=(const OutputQueueMark&) = delete;

private:
	OutputQueue& queue_;
	const OutputQueue::TextBuf& buf_;
	uint64_t rdid_;
	size_t threadId_;
};

#endif  // TOVRA_OUTQ_H_
