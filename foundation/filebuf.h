#ifndef TOVRA_FILEBUF_H_
#define TOVRA_FILEBUF_H_

// Buffered character input (FileBuf) with one character of look-ahead and a
// record of the raw characters consumed, and buffered output (OutFileBuf).
// Neither allocates: both buffers live inside the objects.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <string>

#include "assert_helpers.h"

// Carriage return or line feed; a run of them is one line break.
inline bool isnewline(int c) {
	return c == '\r' || c == '\n';
}

// White space that is not a line break.
inline bool isspace_notnl(int c) {
	return isspace(c) && !isnewline(c);
}

class FileBuf {
public:
	static constexpr uint64_t BUF_SZ = 256 * 1024;
	static constexpr uint64_t LASTN_BUF_SZ = 8 * 1024;

	FileBuf() { init(); }

	explicit FileBuf(FILE* in) {
		init();
		_in = in;
		assert(_in != NULL);
	}

	explicit FileBuf(std::istream* ins) {
		init();
		_ins = ins;
		assert(_ins != NULL);
	}

	// Detaches the source without closing it and empties both buffers.
	void init() {
		_in = NULL;
		_ins = NULL;
		_cur = _bufLen = BUF_SZ;
		_done = false;
		_lastNLen = 0;
	}

	bool isOpen() const { return _in != NULL || _ins != NULL; }

	// Closes and detaches an attached file stream unless it is standard
	// input (which stays attached), so that a second close does nothing.
	void close() {
		if (_in != NULL && _in != stdin) {
			fclose(_in);
			_in = NULL;
		}
	}

	// Attaches the next file; the record buffer keeps its contents.
	void newFile(FILE* in) {
		_in = in;
		_ins = NULL;
		_cur = _bufLen = BUF_SZ;
		_done = false;
	}

	// Moves the source back to its beginning for another pass.
	void reset();

	int peek() {
		assert(_in != NULL || _ins != NULL);
		assert_leq(_cur, _bufLen);
		if (_cur < _bufLen) return (unsigned char)_buf[_cur];
		if (_done) return -1;
		return refill();
	}

	int get() {
		int c = peek();
		if (c == -1) return -1;
		_cur++;
		if (_lastNLen < LASTN_BUF_SZ) _lastNBuf[_lastNLen++] = (char)c;
		return c;
	}

	bool eof() const { return _cur == _bufLen && _done; }

	// Block scanning. peekSpan points s at the next character and returns how
	// many characters follow it before the next line break or the end of the
	// buffered block, whichever is nearer; it refills an empty buffer first
	// and takes nothing. 0 means a line break is next or the input has ended
	// (peek tells which). The span stays valid until the next read call.
	size_t peekSpan(const char*& s) {
		assert(_in != NULL || _ins != NULL);
		assert_leq(_cur, _bufLen);
		if (_cur == _bufLen) {
			if (_done || refill() < 0) {
				s = _buf + _cur;
				return 0;
			}
		}
		s = _buf + _cur;
		size_t avail = (size_t)(_bufLen - _cur);
		const void* lf = memchr(s, '\n', avail);
		size_t n = lf == NULL ? avail : (size_t)((const char*)lf - s);
		const void* cr = memchr(s, '\r', n);
		return cr == NULL ? n : (size_t)((const char*)cr - s);
	}

	// Takes the next n characters, all of them already buffered (at most the
	// length peekSpan returned), recording them as get does.
	void take(size_t n) {
		assert_leq(_cur + n, _bufLen);
		recordLastN(_buf + _cur, n);
		_cur += n;
	}

	// Takes characters up to, not including, the next line break or the end
	// of the input; returns the next character without taking it (a line
	// break or -1).
	int skipToNewline() {
		const char* s;
		size_t n;
		while ((n = peekSpan(s)) > 0) take(n);
		return peek();
	}

	int getPastWhitespace();
	int getPastNewline();
	int peekUptoNewline();
	size_t gets(char* buf, size_t len);

	void resetLastN() { _lastNLen = 0; }
	const char* lastN() const { return _lastNBuf; }
	size_t lastNLen() const { return _lastNLen; }
	size_t copyLastN(char* dst) const {
		memcpy(dst, _lastNBuf, _lastNLen);
		return _lastNLen;
	}

	void parseFastaRecordLength(size_t& nameLen, size_t& seqLen, bool caretConsumed) {
		nameLen = seqLen = 0;
		scanFastaRecord([&](int) { nameLen++; }, [&](int) { seqLen++; }, caretConsumed);
	}

	// Reads the next record into name and seq, which must already be at least
	// as long as parseFastaRecordLength measured; neither is resized.
	template <typename TNameStr, typename TSeqStr>
	void parseFastaRecord(TNameStr& name, TSeqStr& seq, bool caretConsumed) {
		size_t nk = 0, sk = 0;
		scanFastaRecord([&](int c) { name[nk++] = (char)c; },
		                [&](int c) { seq[sk++] = (char)c; }, caretConsumed);
	}

private:
	// Reads the next block; returns its first character or -1 at the end.
	int refill();

	// The record buffer keeps the first LASTN_BUF_SZ characters taken.
	void recordLastN(const char* s, size_t n) {
		size_t room = (size_t)(LASTN_BUF_SZ - _lastNLen);
		if (n > room) n = room;
		memcpy(_lastNBuf + _lastNLen, s, n);
		_lastNLen += n;
	}

	// Walks one FASTA record: skips blanks and (unless consumed) '>'s, hands
	// each name character to onName, then each non-space sequence character
	// to onSeq, stopping before the next '>' or at the end.
	template <typename TName, typename TSeq>
	void scanFastaRecord(TName onName, TSeq onSeq, bool caretConsumed) {
		int c;
		while ((c = peek()) != -1 && (isspace_notnl(c) || (!caretConsumed && c == '>'))) get();
		while ((c = peek()) != -1 && !isnewline(c)) onName(get());
		while (true) {
			while ((c = peek()) != -1 && isspace(c)) get();
			if (c == '>' || c == -1) break;
			onSeq(get());
		}
	}

	FILE* _in;
	std::istream* _ins;
	uint64_t _cur;
	uint64_t _bufLen;
	bool _done;
	char _buf[BUF_SZ];
	uint64_t _lastNLen;
	char _lastNBuf[LASTN_BUF_SZ];
};

// Buffered writer over a file it opens itself or over standard output. Every
// failed write, flush or close is thrown as the integer 1; the first is
// reported, naming the output and the system's reason, and every later write
// fails at once without another message (writers on several threads share
// one output).
class OutFileBuf {
public:
	static constexpr uint64_t BUF_SZ = 16 * 1024;

	OutFileBuf(const char* out, bool openBinary);
	OutFileBuf(const std::string& out, bool openBinary);
	// Opens `path` but names the output `name` in messages (a file written
	// under a temporary name is named by its final one).
	OutFileBuf(const std::string& path, const std::string& name, bool openBinary);
	OutFileBuf() : out_(stdout), cur_(0), closed_(false), failed_(false) {}

	// Closes the writer; a failure is thrown unless another exception is
	// already unwinding the stack.
	~OutFileBuf() noexcept(false);

	OutFileBuf(const OutFileBuf&) = delete;
	OutFileBuf& operator=(const OutFileBuf&) = delete;

	void write(char c) {
		assert(!closed_);
		if (cur_ == BUF_SZ || failed_) flush();
		buf_[cur_++] = c;
		assert_leq(cur_, BUF_SZ);
	}

	void writeChars(const char* s, size_t len);
	void writeChars(const char* s) { writeChars(s, strlen(s)); }

	template <typename T>
	void writeString(const T& s) {
		writeChars(s.toZBuf(), s.length());
	}

	void flush();
	void close();

private:
	void open(const char* out, bool openBinary);
	[[noreturn]] void writeFailed(int err);

	FILE* out_;
	uint64_t cur_;
	char buf_[BUF_SZ];
	bool closed_;
	bool failed_;       // a write has failed and was reported
	std::string name_;  // the file's name in messages; empty for standard output
};

#endif  // TOVRA_FILEBUF_H_
