// A small packed reference of three sequences and builders of spliced
// alignments, shared by the splice-site database tests.
#ifndef TOVRA_TESTS_SPLICE_TEST_UTIL_H_
#define TOVRA_TESTS_SPLICE_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "aligner_result.h"
#include "read.h"
#include "ref_write.h"
#include "reference.h"
#include "reference/ref_fixture.h"
#include "splice_site.h"
#include "support/temp_dir.h"

class SpliceDBTest : public testing::Test {
protected:
	static const size_t kRefLen = 5000;

	static void SetUpTestSuite() {
		tmp_ = new test_support::TempDir("tovra_splice");
		// Each reference holds kRefLen bases; only the lengths matter here.
		std::string seq;
		for (size_t i = 0; i < kRefLen; i++) seq += "ACGT"[i % 4];
		FastaInputs in({">chr1\n" + seq + "\n>chr2\n" + seq + "\n>chr 3\n" + seq + "\n"});
		EList<RefRecord> szs;
		szsFromFasta(in.list(), tmp_->path("idx"), false, RefReadInParams(false, 0, false, false), szs, false);
		ref_ = new BitPairReference(tmp_->path("idx"));
		names_ = new EList<std::string>();
		names_->push_back("chr1");
		names_->push_back("chr2");
		names_->push_back("chr 3");  // a name holding a blank
	}

	static void TearDownTestSuite() {
		delete ref_;
		delete names_;
		delete tmp_;
		tmp_ = nullptr;
		ref_ = nullptr;
		names_ = nullptr;
	}

	static const EList<std::string>& names() { return *names_; }

	static std::unique_ptr<SpliceSiteDB> makeDB(bool threadSafe = false, bool write = true,
	                                            bool read = true) {
		return std::unique_ptr<SpliceSiteDB>(
		    new SpliceSiteDB(*ref_, names(), threadSafe, write, read));
	}

	static Edit spl(uint32_t p, uint32_t len, uint8_t dir = SPL_FW) {
		return Edit(p, 0, 0, EDIT_TYPE_SPL, len, dir, false);
	}
	static Edit readGap(uint32_t p) { return Edit(p, 'A', '-', EDIT_TYPE_READ_GAP, true); }
	static Edit refGap(uint32_t p) { return Edit(p, '-', 'G', EDIT_TYPE_REF_GAP, true); }
	static Edit mm(uint32_t p) { return Edit(p, 'A', 'C', EDIT_TYPE_MM, true); }

	// A read of len bases with id rdid aligned at off of ref with edits ed
	// (positions from the read's 5' end); softTrim bases soft-clipped at 5'.
	void makeAln(Read& rd, AlnRes& res, uint32_t ref, int64_t off, bool fw, size_t len,
	             const EditList& ed, uint64_t rdid, size_t softTrim = 0) {
		rd.reset();
		rd.patFw.install(std::string(len, (char)0).data(), len);
		rd.rdid = rdid;
		res.init(len, AlnScore(-5, 0, 0, 0), &ed, 0, ed.size(), nullptr, 0, 0,
		         Coord(ref, off, fw), 100000, &pool_, -1, -1, -1, 0, -1, -1, false, 0, 0,
		         softTrim > 0, softTrim, 0);
	}

	// Adds the junctions of one alignment; returns addSpliceSite's answer.
	bool add(SpliceSiteDB& db, uint32_t ref, int64_t off, bool fw, size_t len,
	         const std::vector<Edit>& edits, uint64_t rdid, uint32_t minAnchor = 15) {
		EditList ed;
		for (const Edit& e : edits) ed.push_back(e);
		Read rd;
		AlnRes res;
		makeAln(rd, res, ref, off, fw, len, ed, rdid);
		return db.addSpliceSite(rd, res, minAnchor);
	}

	static std::string printed(SpliceSiteDB& db) {
		std::ostringstream o;
		db.print(o);
		return o.str();
	}

	static void readText(SpliceSiteDB& db, const std::string& text, bool novel = false) {
		std::istringstream in(text);
		db.read(in, novel, "sites.txt");
	}

	EditPool pool_;
	static inline test_support::TempDir* tmp_ = nullptr;
	static inline BitPairReference* ref_ = nullptr;
	static inline EList<std::string>* names_ = nullptr;
};

#endif  // TOVRA_TESTS_SPLICE_TEST_UTIL_H_
