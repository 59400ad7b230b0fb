#ifndef TOVRA_BUILD_FLOW_H_
#define TOVRA_BUILD_FLOW_H_

// The construction of one global index into its two open streams: header,
// join and fragment table, then the memory-fitting loop that probes, builds
// the suffix-array generator and streams the BWT image, retrying with
// smaller buckets and larger difference-cover periods when memory runs out;
// last the reference names. Written once over the text type (SString<char>
// one byte per base, S2bDnaString two bits per base).

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <ostream>
#include <sstream>
#include <string>

#include "blockwise_sa.h"
#include "bwt_writer.h"
#include "diff_sample.h"
#include "fasta_appender.h"
#include "index_build_params.h"
#include "index_word_out.h"
#include "ptr_wrap.h"
#include "ref_join.h"
#include "ref_read.h"
#include "ref_write.h"
#include "timer.h"
#include "zr2_idx.h"

// Test seam of the memory fitting: when set, it is called in every attempt
// before the probes (phase 0) and after the image is streamed (phase 1),
// with the attempt's bucket bound and period. A hook that throws
// std::bad_alloc fails the attempt as a real shortage would.
enum MemFitPhase { MEMFIT_BEFORE_PROBE = 0, MEMFIT_AFTER_IMAGE = 1 };
extern std::function<void(MemFitPhase, uint32_t, int)> gMemFitHook;

// A verbose progress line of an index under construction.
template <typename index_t>
inline void ebwtSay(const Ebwt<index_t>& e, const std::string& s) {
	if (e.verbose()) {
		std::cout << s << std::endl;
		std::cout.flush();
	}
}

// Flushes and closes one index file, logs the bytes written and compares them
// with the file's size on disk; false, after the message, when the stream
// failed or the file is short.
template <typename index_t>
bool closeAndCheckIndexFile(const Ebwt<index_t>& e, std::ofstream& out, const std::string& name,
                            const char* which) {
	out.flush();
	const bool failed = out.fail();
	const int64_t pos = failed ? -1 : (int64_t)out.tellp();
	if (e.verbose()) {
		std::ostringstream os;
		os << "Wrote " << pos << " bytes to " << which << " EBWT file: " << name;
		ebwtSay(e, os.str());
	}
	out.close();
	if (failed || out.fail() || pos > fileSize(name.c_str())) {
		std::cerr << "Index is corrupt: File size for " << name << " should have been " << pos
		          << " but is actually " << fileSize(name.c_str()) << "." << std::endl;
		return false;
	}
	return true;
}

// Closes and checks the primary and secondary files of one index; a problem
// with either ends the build after both have been checked.
template <typename index_t>
void closeAndCheckIndexFiles(const Ebwt<index_t>& e, std::ofstream& primary,
                             const std::string& primaryName, std::ofstream& secondary,
                             const std::string& secondaryName) {
	const bool ok1 = closeAndCheckIndexFile(e, primary, primaryName, "primary");
	const bool ok2 = closeAndCheckIndexFile(e, secondary, secondaryName, "secondary");
	if (!ok1 || !ok2) {
		std::cerr << "Please check if there is a problem with the disk or if disk is full."
		          << std::endl;
		throw 1;
	}
}

// Counts the sequences and fragments, writes nPat, the sequence lengths and
// nFragments to out1, then reads the inputs again into ret (sized by the
// caller), collecting the names. Leaves every input rewound.
template <typename TStr>
void ebwtJoinToDisk(Ebwt<uint32_t>& e, EList<FileBuf*>& l, EList<RefRecord>& szs, uint32_t sztot,
                    const RefReadInParams& refparams, TStr& ret, std::ostream& out1,
                    std::ostream& out2) {
	(void)out2;
	(void)sztot;
	assert_gt(l.size(), (size_t)0);
	uint32_t nPat = 0, nFrag = 0;
	countSeqsAndFrags(szs, nPat, nFrag);
	if (nPat == 0) {
		std::cerr << "Error: No unambiguous stretches of characters in the input.  Aborting..."
		          << std::endl;
		throw 1;
	}
	assert_geq(nFrag, nPat);
	e._nPat = nPat;
	e._fragCount = nFrag;
	e._rstarts.reset();
	writeU32(out1, nPat, e.toBe());
	EList<uint32_t> lens(1);
	seqLengths(szs, lens);
	assert_eq((size_t)nPat, lens.size());
	e._plen.reset();
	try {
		e._plen.init(new uint32_t[nPat], nPat, true);
	} catch (std::bad_alloc&) {
		std::cerr << "Out of memory allocating plen[] in Ebwt::join()"
		          << " at " << __FILE__ << ":" << __LINE__ << std::endl;
		throw;
	}
	for (uint32_t i = 0; i < nPat; i++) {
		e._plen.get()[i] = lens[i];
		writeU32(out1, lens[i], e.toBe());
	}
	writeU32(out1, nFrag, e.toBe());
	e._refnames.clear();
	readJoinedText(l, szs, refparams, ret, &e._refnames);
	assert_eq((size_t)nPat, e._refnames.size());
}

// The fragment table of szs (records of the reversed text when reverse is 1).
inline void ebwtSzsToDisk(const Ebwt<uint32_t>& e, const EList<RefRecord>& szs, std::ostream& os,
                          int reverse) {
	writeFragmentTable<uint32_t>(szs, os, reverse, e.nPat(), e.plen(), e.toBe());
}

// The joined text of the inputs as one byte per base, for comparing with a
// text restored from a finished index. The inputs are not rewound.
void ebwtJoin(EList<FileBuf*>& l, EList<RefRecord>& szs, uint32_t sztot,
              const RefReadInParams& refparams, uint32_t seed, SString<char>& out);

// The bucket bound that the options ask for, before memory fitting.
uint32_t initialBucketBound(uint32_t len, uint32_t bmax, uint32_t bmaxSqrtMult, uint32_t bmaxDivN,
                            bool verbose);

// The next attempt's bucket bound and period: every sixth attempt doubles a
// period below 4096, every other lowers the bound by a quarter.
void nextMemFitParams(int attempt, uint32_t& bmax, int& dcv);

template <typename TStr>
void ebwtInitFromVector(Ebwt<uint32_t>& e, TStr& s, EList<FileBuf*>& is, EList<RefRecord>& szs,
                        uint32_t sztot, const RefReadInParams& refparams, std::ostream& out1,
                        std::ostream& out2, const IndexBuildParams& bp) {
	const bool autoMem = e._passOnAllocFailure;
	const bool verbose = bp.verbose;
	int dcv = bp.dcv;  // lowered by memory fitting
	ebwtSay(e, "Calculating joined length");
	const uint32_t jlen = joinedLen<uint32_t>(szs);
	ebwtSay(e, "Writing header");
	writeIndexHeader(e.eh(), e.toBe(), out1, out2);
	try {
		ebwtSay(e, "Reserving space for joined string");
		s.resize(jlen);
		ebwtSay(e, "Joining reference sequences");
		if (refparams.reverse == 1) {
			{
				Timer timer(std::cout, "  Time to join reference sequences: ", e.verbose());
				ebwtJoinToDisk(e, is, szs, sztot, refparams, s, out1, out2);
			}
			{
				Timer timer(std::cout, "  Time to reverse reference sequence: ", e.verbose());
				EList<RefRecord> rev(1);
				s.reverse();
				reverseRefRecords(szs, rev, false, verbose);
				ebwtSzsToDisk(e, rev, out1, 1);
			}
		} else {
			Timer timer(std::cout, "  Time to join reference sequences: ", e.verbose());
			ebwtJoinToDisk(e, is, szs, sztot, refparams, s, out1, out2);
			ebwtSzsToDisk(e, szs, out1, refparams.reverse);
		}
	} catch (std::bad_alloc&) {
		std::cerr << "Could not allocate space for a joined string of " << jlen << " elements."
		          << std::endl;
		if (e.isPacked()) {
			std::cerr << "Please try running zorlen-build on a computer with more memory."
			          << std::endl;
			throw 1;
		}
		if (autoMem) throw;
		std::cerr << "Please try running zorlen-build in packed mode (-p/--packed) or in automatic"
		          << std::endl
		          << "mode (-a/--auto), or try again on a computer with more memory." << std::endl;
		throw 1;
	}

	uint32_t bucket = initialBucketBound((uint32_t)s.length(), bp.bmax, bp.bmaxSqrtMult, bp.bmaxDivN,
	                                     e.verbose());
	int attempt = 0;
	bool firstAttempt = true;
	const std::streampos pos1 = out1.tellp(), pos2 = out2.tellp();
	while (true) {
		if (!firstAttempt && bucket < 40 && autoMem) {
			std::cerr << "Could not find approrpiate bmax/dcv settings for building this index."
			          << std::endl;
			if (!e.isPacked()) throw std::bad_alloc();
			std::cerr << "Already tried a packed string representation." << std::endl
			          << "Please try indexing this reference on a computer with more memory."
			          << std::endl;
			throw 1;
		}
		if (!firstAttempt) {
			out1.seekp(pos1);
			out2.seekp(pos2);
		}
		nextMemFitParams(attempt, bucket, dcv);
		if (e.verbose()) {
			std::ostringstream os;
			os << "Using parameters --bmax " << bucket;
			if (dcv == 0) {
				os << " and *no difference cover*";
			} else {
				os << " --dcv " << dcv;
			}
			ebwtSay(e, os.str());
		}
		attempt++;
		try {
			if (gMemFitHook) gMemFitHook(MEMFIT_BEFORE_PROBE, bucket, dcv);
			ebwtSay(e, "  Doing ahead-of-time memory usage test");
			{
				std::unique_ptr<AutoArray<uint8_t> > dcProbe;
				if (dcv != 0) {
					size_t dcBytes = DifferenceCoverSample<TStr>::simulateAllocs(s, (uint32_t)dcv);
					dcProbe.reset(new AutoArray<uint8_t>(dcBytes, 1));
				}
				AutoArray<uint8_t> bsaProbe(KarkkainenBlockwiseSA<TStr>::simulateAllocs(s, bucket), 1);
				AutoArray<uint32_t> ftabProbe(2 * (size_t)e.eh().ftabLen(), 1);
				AutoArray<uint8_t> sideProbe(e.eh().sideSz(), 1);
				AutoArray<uint32_t> reserve(20971520, 1);
				if (e.verbose()) {
					std::ostringstream os;
					os << "  Passed!  Constructing with these parameters: --bmax " << bucket
					   << " --dcv " << dcv;
					if (e.isPacked()) os << " --packed";
					ebwtSay(e, os.str());
				}
			}
			ebwtSay(e, "Constructing suffix-array element generator");
			KarkkainenBlockwiseSA<TStr> bsa(s, bucket, (uint32_t)dcv, bp.seed, e._sanity, autoMem,
			                                e.verbose(), std::cout);
			assert_eq((uint64_t)bsa.size(), (uint64_t)s.length() + 1);
			assert(bsa.suffixItrIsReset());
			ebwtSay(e, "Converting suffix-array elements to index image");
			writeBwtImage<uint32_t, TStr>(bsa, s, e.eh(), e.toBe(), e.verbose(), out1, out2);
			if (gMemFitHook) gMemFitHook(MEMFIT_AFTER_IMAGE, bucket, dcv);
			out1.flush();
			out2.flush();
			if (out1.fail() || out2.fail()) {
				std::cerr << "An error occurred writing the index to disk.  Please check if the disk "
				             "is full."
				          << std::endl;
				throw 1;
			}
			break;
		} catch (std::bad_alloc&) {
			if (!autoMem) {
				std::cerr << "Out of memory while constructing suffix array.  Please try using a smaller"
				          << std::endl
				          << "number of blocks by specifying a smaller --bmax or a larger --bmaxdivn"
				          << std::endl;
				throw 1;
			}
			ebwtSay(e, "  Ran out of memory; automatically trying more memory-economical parameters.");
			firstAttempt = false;
		}
	}

	assert_eq((size_t)e.nPat(), e.refnames().size());
	for (size_t i = 0; i < e.refnames().size(); i++) {
		const std::string& n = e.refnames()[i];
		out1.write(n.c_str(), (std::streamsize)strlen(n.c_str()));
		out1.put('\n');
		out1.flush();
	}
	out1.put('\0');
	out1.flush();
	out2.flush();
	if (out1.fail() || out2.fail()) {
		std::cerr << "An error occurred writing the index to disk.  Please check if the disk is full."
		          << std::endl;
		throw 1;
	}
	ebwtSay(e, "Returning from initFromVector");
}

#endif
