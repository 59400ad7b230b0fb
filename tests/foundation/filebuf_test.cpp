#include "filebuf.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using test_support::TempFile;

// The buffers are large; keep readers off the stack.
struct Reader {
	explicit Reader(const std::string& data) : file(data), fb(new FileBuf()) {
		fp = fopen(file.path().c_str(), "rb");
		fb->newFile(fp);
	}
	~Reader() { fb->close(); }
	TempFile file;
	FILE* fp;
	std::unique_ptr<FileBuf> fb;
};

// The integer that f throws, or -1 when it returns normally.
template <typename F>
int thrownInt(F f) {
	try {
		f();
	} catch (int e) {
		return e;
	}
	return -1;
}

std::string drain(FileBuf& fb) {
	std::string s;
	int c;
	while ((c = fb.get()) != -1) s.push_back((char)c);
	return s;
}

TEST(CharClasses, NewlineAndNonNewlineSpace) {
	for (int c = -1; c < 256; c++) {
		EXPECT_EQ(isnewline(c), c == '\r' || c == '\n') << c;
		bool sp = c == ' ' || c == '\t' || c == '\v' || c == '\f';
		EXPECT_EQ(isspace_notnl(c), sp) << c;
	}
}

TEST(FileBuf, EmptyFileTurnsEofOnlyAfterFirstRead) {
	Reader r("");
	EXPECT_TRUE(r.fb->isOpen());
	EXPECT_FALSE(r.fb->eof());
	EXPECT_EQ(r.fb->peek(), -1);
	EXPECT_TRUE(r.fb->eof());
	EXPECT_EQ(r.fb->get(), -1);
	EXPECT_EQ(r.fb->peek(), -1);
	EXPECT_EQ(r.fb->lastNLen(), 0u);
}

TEST(FileBuf, DetachedReaderIsNotOpen) {
	std::unique_ptr<FileBuf> fb(new FileBuf());
	EXPECT_FALSE(fb->isOpen());
}

// Crosses block boundaries: exactly one block, and a block and a bit.
TEST(FileBuf, ReadsAcrossBlocksAndKeepsHighBytes) {
	for (size_t n : {(size_t)FileBuf::BUF_SZ, (size_t)FileBuf::BUF_SZ + 3}) {
		std::string data(n, 'a');
		for (size_t i = 0; i < n; i++) data[i] = (char)(i * 7 % 256);
		Reader r(data);
		std::string got;
		for (size_t i = 0; i < n; i++) {
			int p = r.fb->peek();
			ASSERT_EQ(p, r.fb->get());
			ASSERT_GE(p, 0);
			got.push_back((char)p);
		}
		EXPECT_EQ(got, data);
		// A full last block cannot tell that nothing follows; a short one can.
		EXPECT_EQ(r.fb->eof(), n != FileBuf::BUF_SZ) << n;
		EXPECT_EQ(r.fb->peek(), -1);
		EXPECT_TRUE(r.fb->eof());
	}
}

TEST(FileBuf, ReadsFromInputStreamAndResets) {
	std::istringstream ss("xy\xff");
	std::unique_ptr<FileBuf> fb(new FileBuf(&ss));
	EXPECT_EQ(drain(*fb), "xy\xff");
	EXPECT_TRUE(fb->eof());
	fb->reset();
	EXPECT_EQ(fb->get(), 'x');
	EXPECT_EQ(std::string(fb->lastN(), fb->lastNLen()), "xy\xffx");
}

TEST(FileBuf, ResetRewindsFileForSecondPass) {
	Reader r(">a\nAC\n");
	EXPECT_EQ(drain(*r.fb), ">a\nAC\n");
	r.fb->reset();
	EXPECT_EQ(drain(*r.fb), ">a\nAC\n");
}

TEST(FileBuf, RecordBufferKeepsFirst8192AndSurvivesResetAndNewFile) {
	std::string data(FileBuf::LASTN_BUF_SZ + 100, 'c');
	data[0] = 'x';
	Reader r(data);
	drain(*r.fb);
	EXPECT_EQ(r.fb->lastNLen(), FileBuf::LASTN_BUF_SZ);
	std::vector<char> dst(FileBuf::LASTN_BUF_SZ);
	EXPECT_EQ(r.fb->copyLastN(dst.data()), FileBuf::LASTN_BUF_SZ);
	EXPECT_EQ(std::string(dst.data(), dst.size()), data.substr(0, FileBuf::LASTN_BUF_SZ));
	r.fb->reset();
	EXPECT_EQ(r.fb->lastNLen(), FileBuf::LASTN_BUF_SZ);
	TempFile other("q");
	FILE* fp2 = fopen(other.path().c_str(), "rb");
	r.fb->close();
	r.fb->newFile(fp2);
	EXPECT_EQ(r.fb->lastNLen(), FileBuf::LASTN_BUF_SZ);
	r.fb->resetLastN();
	EXPECT_EQ(r.fb->get(), 'q');
	EXPECT_EQ(std::string(r.fb->lastN(), r.fb->lastNLen()), "q");
	r.fp = fp2;
}

TEST(FileBuf, LineSkipping) {
	{
		Reader r("abc\r\n\r\nxyz");
		EXPECT_EQ(r.fb->getPastNewline(), 'x');
		EXPECT_EQ(r.fb->get(), 'y');
	}
	{
		Reader r("abc");
		EXPECT_EQ(r.fb->getPastNewline(), -1);
	}
	{
		Reader r("abc\n\nxyz");
		EXPECT_EQ(r.fb->peekUptoNewline(), 'x');
		EXPECT_EQ(r.fb->get(), 'x');
	}
	{
		Reader r(" \t\n\r z");
		EXPECT_EQ(r.fb->getPastWhitespace(), 'z');
		EXPECT_EQ(r.fb->get(), -1);
	}
}

// Reads data through peekSpan/take, taking line breaks with get, and checks
// it against a plain split of data: the text of every line, that no span
// holds a break or exceeds the buffer, and that the record buffer saw
// exactly what get alone would have recorded.
void expectSpansMatch(const std::string& data) {
	std::vector<std::string> want(1);
	for (char c : data) {
		if (isnewline(c)) {
			if (!want.back().empty()) want.emplace_back();
		} else {
			want.back().push_back(c);
		}
	}
	if (want.back().empty()) want.pop_back();

	Reader r(data);
	std::vector<std::string> got(1);
	std::string taken;
	while (true) {
		const char* s;
		size_t n = r.fb->peekSpan(s);
		if (n > 0) {
			ASSERT_LE(n, (size_t)FileBuf::BUF_SZ);
			std::string piece(s, n);
			ASSERT_EQ(piece.find_first_of("\r\n"), std::string::npos);
			got.back() += piece;
			taken += piece;
			r.fb->take(n);
			continue;
		}
		int c = r.fb->get();
		if (c < 0) break;
		ASSERT_TRUE(isnewline(c)) << c;
		taken.push_back((char)c);
		if (!got.back().empty()) got.emplace_back();
	}
	if (got.back().empty()) got.pop_back();
	EXPECT_EQ(got, want);
	EXPECT_EQ(taken, data);
	EXPECT_TRUE(r.fb->eof());
	EXPECT_EQ(std::string(r.fb->lastN(), r.fb->lastNLen()), data.substr(0, FileBuf::LASTN_BUF_SZ));
}

TEST(FileBuf, SpansSplitLinesLikeGet) {
	const size_t B = FileBuf::BUF_SZ;
	std::string acrossRefill(B + 50, 'g');
	acrossRefill[B - 3] = '\n';  // a line that starts before a refill and ends after it
	acrossRefill[B + 10] = '\r';
	acrossRefill[B + 11] = '\n';
	std::string crlfAtRefill(B + 20, 'c');
	crlfAtRefill[B - 1] = '\r';  // the break is split by the refill
	crlfAtRefill[B] = '\n';
	const std::vector<std::string> cases = {
	    "",
	    "\n\r\n",
	    "abc\ndef\n",
	    "abc\r\ndef\r\n\r\nxyz",  // CRLF, a blank line, no break at the end
	    "ab\rcd\ref",               // carriage returns alone
	    "tail without break",
	    acrossRefill,
	    crlfAtRefill,
	    std::string(2 * B + 5, 'A') + "\nB",  // a line longer than the buffer
	    std::string(B, 'x'),                 // ends exactly at a block end
	};
	for (const std::string& c : cases) {
		SCOPED_TRACE(c.size() < 40 ? c : "length " + std::to_string(c.size()));
		expectSpansMatch(c);
	}
}

TEST(FileBuf, PartialTakeAndSkipToNewline) {
	Reader r("abcdef\r\nxy");
	const char* s;
	ASSERT_EQ(r.fb->peekSpan(s), 6u);
	r.fb->take(2);
	EXPECT_EQ(r.fb->peek(), 'c');
	ASSERT_EQ(r.fb->peekSpan(s), 4u);
	EXPECT_EQ(std::string(s, 4), "cdef");
	// skipToNewline leaves the break for the caller.
	EXPECT_EQ(r.fb->skipToNewline(), '\r');
	EXPECT_EQ(r.fb->peekSpan(s), 0u);
	EXPECT_EQ(r.fb->get(), '\r');
	EXPECT_EQ(r.fb->get(), '\n');
	EXPECT_EQ(r.fb->skipToNewline(), -1);
	EXPECT_EQ(r.fb->peekSpan(s), 0u);
	EXPECT_EQ(std::string(r.fb->lastN(), r.fb->lastNLen()), "abcdef\r\nxy");
}

TEST(FileBuf, GetsSplitsLongLinesAndSkipsBreaks) {
	{
		Reader r("abcdef\nz");
		char buf[4];
		EXPECT_EQ(r.fb->gets(buf, 4), 3u);
		EXPECT_STREQ(buf, "abc");  // 'd' is dropped
		EXPECT_EQ(r.fb->gets(buf, 4), 2u);
		EXPECT_STREQ(buf, "ef");
		EXPECT_EQ(r.fb->get(), 'z');
	}
	{
		Reader r("\n\nabc");
		char buf[8];
		EXPECT_EQ(r.fb->gets(buf, 8), 0u);
		EXPECT_EQ(r.fb->get(), 'a');
	}
	{
		Reader r("ab");
		char buf[8];
		EXPECT_EQ(r.fb->gets(buf, 8), 2u);
		EXPECT_STREQ(buf, "ab");
		EXPECT_EQ(r.fb->gets(buf, 8), 0u);
	}
}

// Minimal string with asserted element access, as the real strings give.
struct FixedStr {
	explicit FixedStr(size_t n) : s(n, '?') {}
	char& operator[](size_t i) {
		EXPECT_LT(i, s.size());
		return s.at(i);
	}
	std::string s;
};

struct FastaRec {
	std::string name, seq;
};

// Measures then parses every record of the input on two readers, as the
// reference readers do, and checks both passes agree.
std::vector<FastaRec> readFasta(const std::string& data) {
	Reader measure(data), parse(data);
	std::vector<FastaRec> recs;
	while (measure.fb->peek() != -1) {
		size_t nl = 0, sl = 0;
		measure.fb->parseFastaRecordLength(nl, sl, false);
		FixedStr name(nl), seq(sl);
		parse.fb->parseFastaRecord(name, seq, false);
		EXPECT_EQ(parse.fb->peek(), measure.fb->peek());
		recs.push_back({name.s, seq.s});
	}
	EXPECT_EQ(parse.fb->peek(), -1);
	return recs;
}

TEST(FileBuf, FastaRecordLengths) {
	Reader r(">chr1 desc\nACGT\nAC\n>chr2\nGG\n");
	size_t nl = 99, sl = 99;
	r.fb->parseFastaRecordLength(nl, sl, false);
	EXPECT_EQ(nl, 9u);
	EXPECT_EQ(sl, 6u);
	EXPECT_EQ(r.fb->peek(), '>');
	r.fb->parseFastaRecordLength(nl, sl, false);
	EXPECT_EQ(nl, 4u);
	EXPECT_EQ(sl, 2u);
}

TEST(FileBuf, FastaRecordsTable) {
	struct Case {
		const char* input;
		std::vector<FastaRec> want;
	};
	const std::vector<Case> cases = {
	    {">chr1 desc\nACGT\nAC\n>chr2\nGG\n", {{"chr1 desc", "ACGTAC"}, {"chr2", "GG"}}},
	    {">chr1 desc\r\nACGT\r\nAC\r\n>chr2\r\nGG\r\n", {{"chr1 desc", "ACGTAC"}, {"chr2", "GG"}}},
	    {"\n>a\nAC\n", {{"", ""}, {"a", "AC"}}},
	    {">a\nAC>b\nG", {{"a", "AC"}, {"b", "G"}}},
	    {">> \t>x y\nA C\tN*\n", {{"x y", "ACN*"}}},
	    {">empty\n>a\nT", {{"empty", ""}, {"a", "T"}}},
	};
	for (const Case& c : cases) {
		std::vector<FastaRec> got = readFasta(c.input);
		ASSERT_EQ(got.size(), c.want.size()) << c.input;
		for (size_t i = 0; i < got.size(); i++) {
			EXPECT_EQ(got[i].name, c.want[i].name) << c.input;
			EXPECT_EQ(got[i].seq, c.want[i].seq) << c.input;
		}
	}
}

// A directory opens as a stream but every read of it fails.
TEST(FileBuf, ReadErrorOnFileIsReportedNotTakenAsEnd) {
	FILE* dir = fopen(TOVRA_TEST_DATA, "r");
	ASSERT_NE(dir, nullptr);
	std::unique_ptr<FileBuf> fb(new FileBuf(dir));
	testing::internal::CaptureStderr();
	EXPECT_EQ(thrownInt([&] { fb->peek(); }), 1);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err.rfind("Error: Could not read from input file", 0), 0u) << err;
	EXPECT_EQ(fb->peek(), -1);  // no stale characters afterwards
	fb->close();
}

struct BrokenBuf : std::streambuf {
	int_type underflow() override { throw std::runtime_error("device gone"); }
};

TEST(FileBuf, ReadErrorOnStreamIsReported) {
	BrokenBuf sb;
	std::istream ins(&sb);
	std::unique_ptr<FileBuf> fb(new FileBuf(&ins));
	testing::internal::CaptureStderr();
	EXPECT_EQ(thrownInt([&] { fb->get(); }), 1);
	EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Error: Could not read from input file", 0), 0u);
}

TEST(FileBuf, CloseLeavesStandardInputOpen) {
	if (fcntl(STDIN_FILENO, F_GETFD) == -1) GTEST_SKIP() << "no standard input";
	std::unique_ptr<FileBuf> fb(new FileBuf(stdin));
	fb->close();
	EXPECT_NE(fcntl(STDIN_FILENO, F_GETFD), -1);
	EXPECT_TRUE(fb->isOpen());
}

// ---- OutFileBuf ----

TEST(OutFileBuf, BufferBoundaryAndDirectWrites) {
	TempFile tf;
	std::string expect;
	{
		OutFileBuf out(tf.path(), true);
		std::string full(OutFileBuf::BUF_SZ, 'a');
		out.writeChars(full.data(), full.size());
		EXPECT_EQ(tf.contents(), "");  // exactly full: still buffered
		out.write('b');
		expect += full + "b";

		std::string ten(9, 'c');
		out.writeChars(ten.c_str());  // 10 buffered now, with the 'b'
		expect += ten;
		std::string big(20000, 'd');
		out.writeChars(big.data(), big.size());
		expect += big;
		fflush(nullptr);
		EXPECT_EQ(tf.contents(), expect);  // nothing held back in our buffer

		std::string most(OutFileBuf::BUF_SZ - 84, 'e');
		out.writeChars(most.data(), most.size());
		std::string hundred(100, 'f');
		out.writeChars(hundred.data(), hundred.size());
		expect += most + hundred;
		fflush(nullptr);
		EXPECT_EQ(tf.contents().size(), expect.size() - 100);
		out.close();
		out.close();
	}
	EXPECT_EQ(tf.contents(), expect);
}

struct SizedText {
	std::string s;
	size_t length() const { return s.size(); }
	const char* toZBuf() const { return s.c_str(); }
};

TEST(OutFileBuf, WriteStringAndDestructorCloses) {
	TempFile tf;
	{
		OutFileBuf out(tf.path().c_str(), false);
		out.writeString(SizedText{"@HD\tVN:1.0\n"});
		out.writeChars("r1\n");
	}
	EXPECT_EQ(tf.contents(), "@HD\tVN:1.0\nr1\n");
}

// The refusal names the file and the system's reason.
TEST(OutFileBuf, UnopenableFileIsAnError) {
	testing::internal::CaptureStderr();
	EXPECT_THROW(OutFileBuf("/nonexistent-dir/x.sam", false), int);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	          "Error: Could not open alignment output file /nonexistent-dir/x.sam: " +
	              std::string(strerror(ENOENT)) + "\n");
}

// A failed write is reported once, naming the file and the system's reason.
const std::string kWriteFailed = "Error while flushing and closing output file \"/dev/full\": " +
                                 std::string(strerror(ENOSPC)) + "\n";

// A full device must never pass for a completed write, whichever write or
// close meets it; a failure inside a write unwinds through the destructor,
// which must not throw a second time.
TEST(OutFileBuf, FullDiskIsReportedOnEveryPath) {
	const size_t B = OutFileBuf::BUF_SZ;
	struct Case {
		const char* what;
		std::vector<size_t> writes;  // lengths of successive writeChars
		bool oneChar;                // then one write(c)
	};
	const std::vector<Case> cases = {
	    {"held by the stream, fails on close", {10}, false},
	    {"flush on write of one char", {B}, true},
	    {"flush before buffering", {10, B - 5}, false},
	    {"direct long write", {3 * B}, false},
	};
	for (const Case& c : cases) {
		testing::internal::CaptureStderr();
		int e = thrownInt([&] {
			OutFileBuf out("/dev/full", false);
			for (size_t n : c.writes) out.writeChars(std::string(n, 'x').c_str(), n);
			if (c.oneChar) out.write('y');
			out.close();
		});
		EXPECT_EQ(e, 1) << c.what;
		EXPECT_EQ(testing::internal::GetCapturedStderr(), kWriteFailed) << c.what;
	}
}

// Writers sharing one output keep writing after the first failure: each
// later write fails too, but the failure is reported only once.
TEST(OutFileBuf, FailureIsReportedOnceThenEveryWriteFails) {
	const size_t B = OutFileBuf::BUF_SZ;
	testing::internal::CaptureStderr();
	{
		OutFileBuf out("/dev/full", false);
		EXPECT_THROW(out.writeChars(std::string(3 * B, 'x').c_str(), 3 * B), int);
		EXPECT_THROW(out.writeChars("r1\n"), int);
		EXPECT_THROW(out.write('y'), int);
		EXPECT_THROW(out.flush(), int);
		// Closing releases the file, failing once more; the destructor has
		// nothing left to do.
		EXPECT_THROW(out.close(), int);
	}
	EXPECT_EQ(testing::internal::GetCapturedStderr(), kWriteFailed);
}

TEST(OutFileBuf, DestructorThrowsOnFailedFinalClose) {
	// One character fails at fclose; a full buffer fails at the final flush.
	for (size_t n : {(size_t)1, (size_t)OutFileBuf::BUF_SZ}) {
		testing::internal::CaptureStderr();
		int e = thrownInt([&] {
			OutFileBuf out("/dev/full", false);
			out.writeChars(std::string(n, 'x').c_str(), n);
		});
		EXPECT_EQ(e, 1) << n;
		EXPECT_EQ(testing::internal::GetCapturedStderr(), kWriteFailed) << n;
	}
}

TEST(OutFileBuf, DestructorDoesNotThrowWhileUnwinding) {
	testing::internal::CaptureStderr();
	try {
		OutFileBuf out("/dev/full", false);
		out.writeChars(std::string(OutFileBuf::BUF_SZ, 'x').c_str(), OutFileBuf::BUF_SZ);
		throw std::runtime_error("first");
	} catch (const std::runtime_error& e) {
		EXPECT_STREQ(e.what(), "first");  // reaching here means no terminate
	}
	EXPECT_EQ(testing::internal::GetCapturedStderr(), kWriteFailed);
}

// Standard output on a full device: the failure must show in the status.
TEST(OutFileBuf, FullStandardOutputIsReported) {
	fflush(nullptr);
	pid_t pid = fork();
	ASSERT_GE(pid, 0);
	if (pid == 0) {
		int fd = open("/dev/full", O_WRONLY);
		if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(3);
		int e = thrownInt([] {
			OutFileBuf out;
			out.writeChars("r1\t0\n");
			out.close();
		});
		_exit(e == 1 ? 1 : 0);
	}
	int status = 0;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(OutFileBuf, ClosingStandardOutputLeavesItOpen) {
	{
		OutFileBuf out;
		out.close();
	}
	EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1);
	EXPECT_GE(fprintf(stdout, "%s", ""), 0);
	EXPECT_EQ(fflush(stdout), 0);
}

}  // namespace
