#ifndef TOVRA_ALIGNER_CACHE_H_
#define TOVRA_ALIGNER_CACHE_H_

// The alignment cache of a worker: a pool with a byte budget, trees from
// query keys to cached values and paged lists beside them. The worker builds
// one, binds it into an AlignmentCacheIface and empties it before every
// read; nothing inserts into it or looks it up. Its pool is made only when
// it is first asked for, so a budget costs no memory until something is
// cached: nothing is, and the cache takes only its empty trees and lists.
// Everything counts under memory category 3 (reported as CacheMemPeak).

#include <cstdint>
#include <memory>

#include "ds.h"
#include "pool.h"
#include "redblack.h"
#include "sstring.h"
#include "threads.h"

static const int CA_CAT = 3;            // memory category of the caches
static const uint32_t CACHE_PAGE_SZ = 16384;

// A query: up to 32 bases packed two bits each, and its length.
struct QKey {
	QKey() { reset(); }

	void reset() {
		seq = 0;
		len = 0xffffffffu;
	}

	bool operator<(const QKey& o) const { return seq < o.seq || (seq == o.seq && len < o.len); }
	bool operator==(const QKey& o) const { return seq == o.seq && len == o.len; }

	uint64_t seq;  // 0 when unset
	uint32_t len;  // all-ones when unset
};

// The ranges cached for one query.
struct QVal {
	QVal() { reset(); }

	void reset() {
		i_ = 0;
		rangen_ = 0xffffffffu;
		eltn_ = 0xffffffffu;
	}

	bool valid() const { return rangen_ != 0xffffffffu; }
	uint32_t offset() const { return i_; }
	uint32_t numRanges() const {
		assert(valid());
		return rangen_;
	}
	uint32_t numElts() const {
		assert(valid());
		return eltn_;
	}

	uint32_t i_;       // first range
	uint32_t rangen_;  // ranges; all-ones marks an invalid value
	uint32_t eltn_;    // elements
};

// One cached row range.
template <typename index_t>
struct SAVal {
	SAVal() : topf((index_t)-1), topb((index_t)-1), i(0), len(0) {}

	index_t topf;  // top row in the forward index
	index_t topb;  // top row in the mirror index
	uint32_t i;    // first offset in the offset list
	uint32_t len;  // rows
};

template <typename index_t>
class AlignmentCache {
public:
	AlignmentCache(uint64_t bytes, bool shared);

	AlignmentCache(const AlignmentCache&) = delete;
	AlignmentCache& operator=(const AlignmentCache&) = delete;

	// Empties the pool, the trees and the lists and counts a new version;
	// holds the lock when asked and the cache is shared.
	void clear(bool lock);

	// The pool of the byte budget, made (and tallied) on the first call.
	Pool& pool();

	tthread::fast_mutex& lockPtr() { return mutex_m; }
	bool shared() const { return shared_; }
	uint32_t version() const { return version_; }
	size_t qsize() const { return qmap_.size(); }
	size_t salistSize() const { return samap_.size(); }

private:
	uint64_t bytes_;              // the pool's budget
	std::unique_ptr<Pool> pool_;  // null until pool() is first called
	RedBlack<QKey, QVal> qmap_;
	PList<QKey, CACHE_PAGE_SZ> qlist_;
	RedBlack<QKey, SAVal<index_t> > samap_;
	PList<uint32_t, CACHE_PAGE_SZ> salist_;
	bool shared_;
	tthread::fast_mutex mutex_m;
	uint32_t version_;
};

// A worker's view of its caches for the read being aligned: the current
// cache (always set), and a local and a shared one (either may be null).
template <typename index_t>
class AlignmentCacheIface {
public:
	AlignmentCacheIface(AlignmentCache<index_t>* current, AlignmentCache<index_t>* local,
	                    AlignmentCache<index_t>* shared);

	AlignmentCacheIface(const AlignmentCacheIface&) = delete;
	AlignmentCacheIface& operator=(const AlignmentCacheIface&) = delete;

	// Empties the current cache and forgets the read.
	void nextRead();
	void resetRead();
	bool aligning() const { return qv_ != nullptr; }

	AlignmentCache<index_t>* current() { return current_; }

private:
	SDnaStringExpandable<> qry_;
	QKey qk_;
	QVal* qv_;
	QVal qvbuf_;
	bool cacheable_;
	uint32_t rangen_;
	uint32_t eltsn_;
	AlignmentCache<index_t>* current_;
	AlignmentCache<index_t>* local_;
	AlignmentCache<index_t>* shared_;
};

#endif  // TOVRA_ALIGNER_CACHE_H_
