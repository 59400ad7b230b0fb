#include "filebuf.h"

#include <cerrno>
#include <exception>
#include <iostream>

#include "system_reason.h"

namespace {

[[noreturn]] void readFailed(int err) {
	std::cerr << "Error: Could not read from input file" << systemReason(err) << std::endl;
	throw 1;
}

}  // namespace

void FileBuf::reset() {
	if (_ins != NULL) {
		_ins->clear();
		_ins->seekg(0, std::ios::beg);
	} else {
		assert(_in != NULL);
		rewind(_in);
	}
	_cur = _bufLen = BUF_SZ;
	_done = false;
}

int FileBuf::refill() {
	bool failed;
	int err = 0;
	if (_ins != NULL) {
		_ins->read(_buf, BUF_SZ);
		_bufLen = (uint64_t)_ins->gcount();
		failed = _ins->bad();
	} else {
		errno = 0;
		_bufLen = fread(_buf, 1, BUF_SZ, _in);
		failed = _bufLen < BUF_SZ && ferror(_in);
		err = errno;
	}
	_cur = 0;
	if (failed) {
		// A broken source ends the input for good; its partial block is dropped.
		_bufLen = 0;
		_done = true;
		readFailed(err);
	}
	if (_bufLen < BUF_SZ) _done = true;
	if (_bufLen == 0) return -1;
	return (unsigned char)_buf[0];
}

int FileBuf::getPastWhitespace() {
	int c;
	while (isspace(c = get()) && c != -1) {
	}
	return c;
}

int FileBuf::getPastNewline() {
	int c = get();
	while (!isnewline(c) && c != -1) c = get();
	while (isnewline(c)) c = get();
	return c;
}

int FileBuf::peekUptoNewline() {
	int c = peek();
	while (!isnewline(c) && c != -1) {
		get();
		c = peek();
	}
	while (isnewline(c)) {
		get();
		c = peek();
	}
	return c;
}

size_t FileBuf::gets(char* buf, size_t len) {
	assert_geq(len, (size_t)1);
	size_t n = 0;
	while (true) {
		int c = get();
		if (c == -1) {
			buf[n] = '\0';
			return n;
		}
		if (n == len - 1 || isnewline(c)) {
			// A character that does not fit is dropped; the rest of the line
			// is left for the next call.
			buf[n] = '\0';
			while (isnewline(peek())) get();
			return n;
		}
		buf[n++] = (char)c;
	}
}

OutFileBuf::OutFileBuf(const char* out, bool openBinary)
    : out_(NULL), cur_(0), closed_(false), failed_(false), name_(out) {
	open(out, openBinary);
}

OutFileBuf::OutFileBuf(const std::string& out, bool openBinary)
    : out_(NULL), cur_(0), closed_(false), failed_(false), name_(out) {
	open(out.c_str(), openBinary);
}

OutFileBuf::OutFileBuf(const std::string& path, const std::string& name, bool openBinary)
    : out_(NULL), cur_(0), closed_(false), failed_(false), name_(name) {
	open(path.c_str(), openBinary);
}

void OutFileBuf::open(const char* out, bool openBinary) {
	assert(out != NULL);
	errno = 0;
	out_ = fopen(out, openBinary ? "wb" : "w");
	if (out_ == NULL) {
		const int err = errno;
		std::cerr << "Error: Could not open alignment output file " << name_ << systemReason(err)
		          << std::endl;
		throw 1;
	}
}

OutFileBuf::~OutFileBuf() noexcept(false) {
	try {
		close();
	} catch (...) {
		// The failed final flush left the file open: release it anyway, since
		// the object is going away. Throw only when no other exception unwinds.
		if (!closed_) {
			closed_ = true;
			if (out_ != stdout) fclose(out_);
		}
		if (std::uncaught_exceptions() == 0) throw;
	}
}

void OutFileBuf::writeFailed(int err) {
	if (!failed_) {
		failed_ = true;
		std::cerr << "Error while flushing and closing output";
		if (name_.empty()) {
			std::cerr << " to standard output";
		} else {
			std::cerr << " file \"" << name_ << "\"";
		}
		std::cerr << systemReason(err) << std::endl;
	}
	throw 1;
}

void OutFileBuf::writeChars(const char* s, size_t len) {
	assert(!closed_);
	if (failed_) writeFailed(0);
	if (cur_ + len <= BUF_SZ) {
		if (len > 0) memcpy(buf_ + cur_, s, len);
		cur_ += len;
	} else {
		if (cur_ > 0) flush();
		if (len >= BUF_SZ) {
			// Long texts go straight from the caller's memory.
			errno = 0;
			if (fwrite(s, len, 1, out_) != 1) writeFailed(errno);
		} else {
			memcpy(buf_, s, len);
			cur_ = len;
		}
	}
	assert_leq(cur_, BUF_SZ);
}

void OutFileBuf::flush() {
	assert(!closed_);
	if (failed_) writeFailed(0);
	if (cur_ == 0) return;
	errno = 0;
	if (fwrite(buf_, cur_, 1, out_) != 1) writeFailed(errno);
	cur_ = 0;
}

void OutFileBuf::close() {
	if (closed_) return;
	if (failed_) {
		// Nothing more can be written: release the file, and fail again.
		closed_ = true;
		if (out_ != stdout) fclose(out_);
		writeFailed(0);
	}
	if (cur_ > 0) flush();
	closed_ = true;
	// The stream's own buffer may still hold data: its final flush, and any
	// earlier error it noted, decide whether the output is complete.
	bool hadError = ferror(out_) != 0;
	errno = 0;
	if (out_ == stdout) {
		if (fflush(stdout) != 0 || hadError) writeFailed(errno);
	} else {
		if (fclose(out_) != 0 || hadError) writeFailed(errno);
	}
}
