// Damaged index files: every truncation ends the load with a message and
// the integer 1; every bit flip either does the same or loads an index whose
// queries stay inside their arrays and end (checked under the sanitizers).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "index_test_util.h"

namespace {

std::string slurp(const std::string& path) {
	std::ifstream f(path.c_str(), std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void spit(const std::string& path, const std::string& bytes) {
	std::ofstream f(path.c_str(), std::ios::binary | std::ios::trunc);
	f.write(bytes.data(), (std::streamsize)bytes.size());
}

// Queries the aligner and the inspector make, on whatever loaded.
template <typename index_t>
void exercise(const Ebwt<index_t>& e, std::mt19937& rng) {
	const EbwtParams<index_t>& p = e.eh();
	const uint32_t len = p._len;
	for (int i = 0; i < 40; i++) {
		const index_t row = (index_t)(rng() % (len + 1));
		const index_t off = e.getOffset(row);
		index_t tidx, toff, tlen;
		bool crossed = false;
		e.joinedToTextOff(3, off, tidx, toff, tlen, false, crossed);
		if (tidx != Ebwt<index_t>::ALL_ONES) {
			ASSERT_LT(tidx, e.nPat());
		}
		e.walkLeft(row, (index_t)(rng() % 8));
	}
	SDnaStringExpandable<> seq;
	for (int j = 0; j < 12; j++) seq.append((char)(rng() & 3));
	index_t top = 0, bot = 0;
	e.ftabLoHi(seq, 0, false, top, bot);
	for (int j = (int)p._ftabChars; j < 12 && bot > top; j++) {
		SideLocus<index_t> lt, lb;
		SideLocus<index_t>::initFromTopBot(top, bot, p, e.ebwt(), lt, lb);
		top = e.mapLF(lt, seq[j]);
		bot = e.mapLF(lb, seq[j]);
	}
	SString<char> text;
	e.restore(text);
}

// Loads base (read or mapped): true when it loaded; a failure must be the
// integer 1 with a message.
bool loadsOrStops(const std::string& base, bool useMm, std::mt19937& rng) {
	testing::internal::CaptureStderr();
	bool loaded = false;
	try {
		auto h = loadHier(base, useMm);
		loaded = true;
		exercise(*h, rng);
		for (size_t t = 0; t < h->_localEbwts.size(); t++) {
			for (size_t k = 0; k < h->_localEbwts[t].size(); k++) {
				if (!h->_localEbwts[t][k]->empty()) exercise(*h->_localEbwts[t][k], rng);
			}
		}
	} catch (int e) {
		EXPECT_EQ(e, 1);
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_FALSE(err.empty());
		return loaded;
	}
	testing::internal::GetCapturedStderr();
	return loaded;
}

class FuzzTest : public IndexDirTest {
protected:
	void SetUp() override {
		IndexDirTest::SetUp();
		std::mt19937 rng(17);
		std::string a = randomSeq(rng, 2000);
		for (int i = 700; i < 760; i++) a[i] = 'N';
		naive::Options opt;
		opt.ftabChars = 4;
		opt.localFtabChars = 3;
		naive::writeIndex(base(), {{"a", a}, {"b", randomSeq(rng, 500)}}, opt);
		for (const char* ext : {".1.zr2", ".2.zr2", ".5.zr2", ".6.zr2"}) good_[ext] = slurp(base() + ext);
	}
	void restoreAll() {
		for (auto& f : good_) spit(base() + f.first, f.second);
	}
	std::map<std::string, std::string> good_;
};

TEST_F(FuzzTest, IntactFilesLoad) {
	std::mt19937 rng(1);
	EXPECT_TRUE(loadsOrStops(base(), false, rng));
	EXPECT_TRUE(loadsOrStops(base(), true, rng));
}

TEST_F(FuzzTest, EveryTruncationStops) {
	std::mt19937 rng(2);
	const size_t names = std::string("a\nb\n").size() + 1;
	for (auto& f : good_) {
		const std::string& bytes = f.second;
		// Bytes the readers never need: the names (.1) and the closing byte (.5).
		const size_t optional = f.first == ".1.zr2" ? names : f.first == ".5.zr2" ? 1 : 0;
		for (size_t cut = 0; cut + optional < bytes.size(); cut += 1 + cut / 16) {
			spit(base() + f.first, bytes.substr(0, cut));
			for (bool mm : {false, true}) {
				EXPECT_FALSE(loadsOrStops(base(), mm, rng)) << f.first << " cut at " << cut << " mm " << mm;
			}
		}
		restoreAll();
	}
}

TEST_F(FuzzTest, BitFlipsStopOrStaySafe) {
	std::mt19937 rng(3);
	for (auto& f : good_) {
		for (int trial = 0; trial < 150; trial++) {
			std::string bytes = f.second;
			const size_t at = trial < 40 ? (size_t)trial : rng() % bytes.size();
			if (at >= bytes.size()) continue;
			bytes[at] = (char)(bytes[at] ^ (1 << (rng() % 8)));
			spit(base() + f.first, bytes);
			loadsOrStops(base(), trial & 1, rng);
		}
		restoreAll();
	}
}

}  // namespace
