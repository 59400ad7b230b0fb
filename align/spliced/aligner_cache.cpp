/*
 * Empties the cache between reads and makes its pool on demand. nextRead clears the current cache
 * first and then the per-read state of the interface; local and shared caches are left alone.
 */
#include "aligner_cache.h"

#include "assert_helpers.h"
#include "mem_tally.h"

template <typename index_t>
AlignmentCache<index_t>::AlignmentCache(uint64_t bytes, bool shared)
    : bytes_(bytes),
      qmap_(CACHE_PAGE_SZ, CA_CAT),
      qlist_(CA_CAT),
      samap_(CACHE_PAGE_SZ, CA_CAT),
      salist_(CA_CAT),
      shared_(shared),
      version_(0) {}

template <typename index_t>
Pool& AlignmentCache<index_t>::pool() {
	// Later calls return the same pool, since clear() empties it without releasing it.
	if (!pool_) pool_.reset(new Pool(bytes_, CACHE_PAGE_SZ, CA_CAT));
	return *pool_;
}

template <typename index_t>
void AlignmentCache<index_t>::clear(bool lock) {
	ThreadSafe ts(&mutex_m, shared_ && lock);
	if (pool_) pool_->clear();
	qmap_.clear();
	qlist_.clear();
	samap_.clear();
	salist_.clear();
	version_++;
}

template <typename index_t>
AlignmentCacheIface<index_t>::AlignmentCacheIface(AlignmentCache<index_t>* current,
                                                  AlignmentCache<index_t>* local,
                                                  AlignmentCache<index_t>* shared)
    : qv_(nullptr),
      cacheable_(false),
      rangen_(0),
      eltsn_(0),
      current_(current),
      local_(local),
      shared_(shared) {
	assert(current_ != nullptr);
}

template <typename index_t>
void AlignmentCacheIface<index_t>::nextRead() {
	current_->clear(true);
	resetRead();
	assert(!aligning());
}

template <typename index_t>
void AlignmentCacheIface<index_t>::resetRead() {
	cacheable_ = false;
	rangen_ = eltsn_ = 0;
	// aligning() tests this pointer, so nulling it is what makes the assertion in nextRead hold.
	qv_ = nullptr;
}

// The member bodies live in this source file, so another index width needs its own instantiations
// here.
template class AlignmentCache<uint32_t>;
template class AlignmentCacheIface<uint32_t>;
