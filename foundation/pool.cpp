#include "pool.h"

#include <cassert>
#include <new>

#include "assert_helpers.h"
#include "mem_tally.h"

Pool::Pool(uint64_t bytes, uint32_t pagesz, int cat)
    : cat_(cat), curPage_(0), bytes_(bytes), pagesz_(pagesz), pages_(cat) {
	assert_gt(bytes, (uint64_t)0);
	assert_gt(pagesz, (uint32_t)0);
	const uint64_t npages = (bytes + pagesz - 1) / pagesz;
	try {
		for (uint64_t i = 0; i < npages; i++) {
			// The slot first, so that a failed page leaves nothing untracked.
			pages_.push_back(NULL);
			pages_.back() = new uint8_t[pagesz_];
			gMemTally.add(cat_, pagesz_);
		}
	} catch (const std::bad_alloc&) {
		// The destructor will not run: give back what was taken so far.
		freePages();
		throw;
	}
	assert(repOk());
}

Pool::~Pool() { freePages(); }

void Pool::freePages() {
	for (size_t i = 0; i < pages_.size(); i++) {
		if (pages_[i] == NULL) continue;
		delete[] pages_[i];
		gMemTally.del(cat_, pagesz_);
	}
	pages_.clear();
}

uint8_t* Pool::alloc() {
	assert(repOk());
	if (full()) return NULL;
	return pages_[curPage_++];
}

bool Pool::repOk() const {
	return curPage_ <= pages_.size() && pages_.size() > 0 && bytes_ > 0 && pagesz_ > 0;
}
