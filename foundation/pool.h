#ifndef TOVRA_POOL_H_
#define TOVRA_POOL_H_

// Pool: a fixed number of equal pages, allocated when the pool is built and
// handed out one whole page at a time until none is left. PList: a paged
// list kept beside a pool; it is only built, cleared and destroyed.

#include <cstddef>
#include <cstdint>

#include "elist.h"

class Pool {
public:
	// Allocates ceil(bytes / pagesz) pages of pagesz bytes, tallying pagesz
	// bytes under cat for each. bytes and pagesz must be above 0.
	Pool(uint64_t bytes, uint32_t pagesz, int cat);
	~Pool();

	Pool(const Pool&) = delete;
	Pool& operator=(const Pool&) = delete;

	// The next page, not cleared, or NULL when all were handed out.
	uint8_t* alloc();

	bool full() const { return curPage_ == pages_.size(); }

	// Makes every page available again; their users must be done with them.
	void clear() { curPage_ = 0; }

	bool repOk() const;

private:
	void freePages();

	int cat_;                  // category of the pages and of pages_
	uint32_t curPage_;         // index of the next page to hand out
	uint64_t bytes_;           // total size asked for
	uint32_t pagesz_;          // bytes per page
	EList<uint8_t*> pages_;    // every page, in allocation order
};

template <typename T, int S>
class PList {
public:
	explicit PList(int cat = 0) : cur_(0), curPage_(0), pages_(cat) {}

	PList(const PList&) = delete;
	PList& operator=(const PList&) = delete;

	void clear() {
		pages_.clear();
		cur_ = curPage_ = 0;
	}

private:
	uint64_t cur_;        // elements used in the current page
	uint64_t curPage_;    // index of the current page
	EList<T*> pages_;     // pages taken, not owned
};

#endif  // TOVRA_POOL_H_
