/*
 * Buffers 2-bit codes and writes them to a file in full blocks, with close() needed to write the
 * last, partly filled block.
 */
#include "bitpair_out.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include "system_reason.h"

static void writeFailed() {
	std::cerr << "Error writing to the reference index file (.4.ebwt)" << std::endl;
	throw 1;
}

BitpairOutFileBuf::BitpairOutFileBuf(const char* name) : bpPtr_(0), cur_(0) {
	errno = 0;
	out_ = fopen(name, "wb");
	if (out_ == nullptr) {
		const int err = errno;
		std::cerr << "Error: Could not open bitpair-output file " << name << systemReason(err)
		          << std::endl;
		throw 1;
	}
	memset(buf_, 0, BUF_SZ);
}

BitpairOutFileBuf::~BitpairOutFileBuf() {
	if (out_ != nullptr) fclose(out_);
}

void BitpairOutFileBuf::flush(size_t n) {
	if (fwrite(buf_, 1, n, out_) != n) writeFailed();
}

void BitpairOutFileBuf::close() {
	// Five codes leave cur_ 1 and bpPtr_ 2, so two bytes are written.
	if (cur_ > 0 || bpPtr_ > 0) flush(cur_ + (bpPtr_ > 0 ? 1 : 0));
	FILE* f = out_;
	// Cleared before fclose so the destructor cannot close it again.
	out_ = nullptr;
	if (fclose(f) != 0) writeFailed();
}
