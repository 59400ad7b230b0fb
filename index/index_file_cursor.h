#ifndef TOVRA_INDEX_FILE_CURSOR_H_
#define TOVRA_INDEX_FILE_CURSOR_H_

// Reading the words and arrays of one index file, through its descriptor or
// from its mapping, with every array checked against the file's size before
// anything is allocated or borrowed. Failures print a message and throw 1
// (allocation failures follow the rule of each array).

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "index_words.h"
#include "ptr_wrap.h"

// What an allocation failure of an index array turns into.
enum class IndexAllocFail { PLEN, RSTARTS, EBWT, TABLES, OFFS };

// The size of the open file, 0 when it cannot be asked.
inline uint64_t fdFileSize(int fd) {
	struct stat st;
	if (fd < 0 || fstat(fd, &st) != 0) return 0;
	return (uint64_t)st.st_size;
}

[[noreturn]] inline void refuseIndexFile(const std::string& path, const std::string& why) {
	std::cerr << "Error: index file " << path << " is damaged: " << why << std::endl;
	throw 1;
}

// Maps the whole file read-only; the mapping is recorded in mappings.
inline uint8_t* mapIndexFile(int fd, const std::string& path, uint64_t& size,
                             std::vector<std::pair<void*, size_t> >& mappings) {
	struct stat st;
	if (stat(path.c_str(), &st) == -1) {
		perror("stat");
		std::cerr << "Error: Could not stat index file " << path << " prior to memory-mapping"
		          << std::endl;
		throw 1;
	}
	void* m = mmap(nullptr, (size_t)st.st_size, PROT_READ, MAP_SHARED, fd, 0);
	if (m == MAP_FAILED) {
		perror("mmap");
		std::cerr << "Error: Could not memory-map the index file " << path << std::endl;
		throw 1;
	}
	size = (uint64_t)st.st_size;
	mappings.push_back(std::make_pair(m, (size_t)st.st_size));
	return (uint8_t*)m;
}

// Touches one byte in every 1,024 of a mapping; returns their signed sum.
inline int32_t sweepMapping(const uint8_t* m, uint64_t size) {
	int32_t sum = 0;
	for (uint64_t i = 0; i < size; i += 1024) sum += (int8_t)m[i];
	return sum;
}

template <typename T>
T* allocIndexArray(uint64_t count, IndexAllocFail kind) {
	try {
		return new T[count > 0 ? count : 1];
	} catch (std::bad_alloc&) {
		switch (kind) {
		case IndexAllocFail::PLEN:
			std::cerr << "Out of memory allocating plen[] in Ebwt::read()"
			          << " at " << __FILE__ << ":" << __LINE__ << std::endl;
			throw;
		case IndexAllocFail::RSTARTS: throw;
		case IndexAllocFail::EBWT:
			std::cerr << "Out of memory allocating the ebwt[] array for the Zorlen index.  Please try"
			          << std::endl
			          << "again on a computer with more memory." << std::endl;
			throw 1;
		case IndexAllocFail::TABLES:
			std::cerr << "Out of memory allocating fchr[], ftab[] or eftab[] arrays for the Zorlen index."
			          << std::endl
			          << "Please try again on a computer with more memory." << std::endl;
			throw 1;
		case IndexAllocFail::OFFS:
			std::cerr << "Out of memory allocating the offs[] array  for the Zorlen index." << std::endl
			          << "Please try again on a computer with more memory." << std::endl;
			throw 1;
		}
		throw;
	}
}

// A read position in one index file. pos is the running byte offset, kept in
// step with the descriptor; mm is the mapping's start, null when reading.
struct IndexFileCursor {
	int fd;
	const std::string* path;
	uint64_t size;
	const uint8_t* mm;
	uint64_t* pos;
	bool swap;

	uint64_t remaining() const { return *pos < size ? size - *pos : 0; }

	uint32_t u32() {
		needWord(4);
		uint32_t v = readU32(fd, swap);
		*pos += 4;
		return v;
	}
	int32_t i32() {
		needWord(4);
		int32_t v = readI32(fd, swap);
		*pos += 4;
		return v;
	}
	template <typename index_t>
	index_t word() {
		needWord(sizeof(index_t));
		index_t v = readIndex<index_t>(fd, swap);
		*pos += sizeof(index_t);
		return v;
	}

	// A word past the end of the file is refused by the file's name.
	void needWord(uint64_t bytes) const {
		if (fd >= 0 && remaining() < bytes) {
			std::cerr << "Error: index file " << *path << " is truncated" << std::endl;
			throw 1;
		}
	}

	[[noreturn]] void shortArray(const char* name, uint64_t bytes) const {
		std::cerr << "Error reading " << name << " array: " << remaining() << ", " << bytes << std::endl;
		std::cerr << "Error: index file " << *path << " is truncated" << std::endl;
		throw 1;
	}

	// Passes over bytes that are not loaded.
	void skip(uint64_t bytes, const char* name) {
		if (bytes > remaining()) shortArray(name, bytes);
		if (lseek(fd, (off_t)bytes, SEEK_CUR) == (off_t)-1) shortArray(name, bytes);
		*pos += bytes;
	}

	// Reads (owned) or borrows from the mapping count elements into h. With
	// swapWords the elements are index words to byte-reverse.
	template <typename T>
	void take(APtrWrap<T>& h, uint64_t count, const char* name, IndexAllocFail kind, bool swapWords) {
		h.reset();
		const uint64_t bytes = count * sizeof(T);
		if (bytes > remaining()) shortArray(name, bytes);
		if (mm != nullptr) {
			h.init((T*)(mm + *pos), count, false);
			if (lseek(fd, (off_t)bytes, SEEK_CUR) == (off_t)-1) shortArray(name, bytes);
			*pos += bytes;
			return;
		}
		T* a = allocIndexArray<T>(count, kind);
		h.init(a, count, true);
		const size_t got = readFully(fd, a, bytes);
		if (got != bytes) {
			std::cerr << "Error reading " << name << " array: " << got << ", " << bytes << std::endl;
			throw 1;
		}
		*pos += bytes;
		if (swapWords) {
			for (uint64_t i = 0; i < count; i++) a[i] = swapWord(a[i]);
		}
	}

private:
	static uint32_t swapWord(uint32_t x) { return endianSwapU32(x); }
	static uint16_t swapWord(uint16_t x) { return endianSwapU16(x); }
	static uint8_t swapWord(uint8_t x) { return x; }
};

#endif
