/*
 * Fetches index words from a stream or a descriptor. Both readWord overloads insist on the full
 * width, and the typed readers above them reverse the bytes when swap is set. A short word ends in
 * shortRead's throw, whereas readFully returns its count and leaves the verdict to the caller.
 */
#include "word_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

bool currentlyBigEndian() {
	static const uint8_t probe[4] = {1, 0, 0, 0};
	uint32_t v;
	// The bytes 1, 0, 0, 0 load as 1 on a little-endian host and as 0x01000000 on a big-endian
	// one.
	memcpy(&v, probe, 4);
	return v != 1;
}

static void shortRead(size_t got, size_t want) {
	std::cerr << "Error: reached the end of an index file, or failed to read it, after "
	          << got << " of the " << want << " bytes of a word" << std::endl;
	throw 1;
}

static void readWord(std::istream& in, void* dst, size_t n) {
	in.read((char*)dst, (std::streamsize)n);
	if ((size_t)in.gcount() != n) shortRead((size_t)in.gcount(), n);
}

// One read call per word, as the word formats are small and the descriptor is
// a plain file; anything but the full word is an error.
static void readWord(int fd, void* dst, size_t n) {
	ssize_t r;
	do {
		r = ::read(fd, dst, n);
	} while (r < 0 && errno == EINTR);
	// A failed read gives -1, which as a size_t would print as a huge count, so it is reported as
	// 0.
	if (r != (ssize_t)n) shortRead(r < 0 ? 0 : (size_t)r, n);
}

uint32_t readU32(std::istream& in, bool swap) {
	uint32_t x;
	readWord(in, &x, 4);
	return swap ? endianSwapU32(x) : x;
}

int32_t readI32(std::istream& in, bool swap) {
	return (int32_t)readU32(in, swap);
}

uint32_t readU32(int fd, bool swap) {
	uint32_t x;
	readWord(fd, &x, 4);
	return swap ? endianSwapU32(x) : x;
}

int32_t readI32(int fd, bool swap) {
	return (int32_t)readU32(fd, swap);
}

uint16_t readU16(int fd, bool swap) {
	uint16_t x;
	readWord(fd, &x, 2);
	return swap ? endianSwapU16(x) : x;
}

size_t readFully(int fd, void* buf, size_t n) {
	size_t done = 0;
	char* p = (char*)buf;
	while (done < n) {
		size_t chunk = n - done;
		if (chunk > ((size_t)1 << 30)) chunk = (size_t)1 << 30;
		ssize_t r = ::read(fd, p + done, chunk);
		if (r < 0 && errno == EINTR) continue;
		// 0 is the end of the file; after an error the bytes already stored still count.
		if (r <= 0) break;
		done += (size_t)r;
	}
	return done;
}
