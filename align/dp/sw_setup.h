#ifndef TOVRA_SW_SETUP_H_
#define TOVRA_SW_SETUP_H_

// The read and reference window of the dynamic-programming aligner's
// current problem. The aligner derives from SwSetup: initRead makes a read
// current, setRefProblem makes a window current, and fetchRefWindow turns a
// rectangle of the packed reference into the window of base masks
// (1 << code; 16 for N, also past either reference end). The aligner's two
// initRef forms wrap the last two and hand the problem to its backtracer.

#include <cstddef>
#include <cstdint>

#include "dp_framer.h"
#include "ds.h"
#include "reference.h"
#include "scoring.h"
#include "sstring.h"

class SwSetup {
public:
	typedef SDnaStringExpandable<1024, 2> DnaStr;
	typedef SStringExpandable<char, 1024, 2> QualStr;

	SwSetup();

	// Makes one read current: both strands, their Phred+33 qualities, and
	// rows rdi..rdEnd-1. Marks every query profile stale. The caller keeps the
	// strings and the scheme alive until the read's last problem is done.
	void initRead(const DnaStr& readFw, const DnaStr& readRc, const QualStr& qualFw,
	              const QualStr& qualRc, size_t rdi, size_t rdEnd, const Scoring& sc);

	// Makes one problem current on window rf[rfi..rfEnd-1] of mask bytes
	// (kept by address, as is rect). sc serves only the gap budgets; scoring
	// goes on with the scheme given to initRead.
	void setRefProblem(bool fw, int64_t refIdx, const DPRect& rect, uint8_t* rf, size_t rfi,
	                   size_t rfEnd, int64_t refLen, const Scoring& sc, int64_t minsc,
	                   bool allow8, size_t ckptMinRows, size_t ckptPow2, bool ckptTriangle,
	                   bool extendMode);

	// Fetches rect's columns plus the position after them into refWords_ as
	// mask bytes and points rf_ at them; positions outside the reference are
	// N. nsUpto receives the number of Ns among the first upto positions.
	// Returns the number of positions fetched (the columns plus one).
	size_t fetchRefWindow(const BitPairReference& refs, int64_t refIdx, const DPRect& rect,
	                      int64_t refLen, size_t upto, size_t& nsUpto);

protected:
	const DnaStr* readFw_;   // forward read, codes 0-4
	const DnaStr* readRc_;   // reverse-complement read
	const QualStr* qualFw_;  // qualities of the forward read
	const QualStr* qualRc_;  // qualities of the reverse-complement read
	size_t rdi_;             // first read position of the DP rows
	size_t rdEnd_;           // end (exclusive) of the DP rows
	const Scoring* sc_;      // scoring scheme of the read
	int nCeil_;              // most Ns an alignment of the read may overlap
	bool initedRead_;

	// Query profiles built for the current read, per lane width and strand.
	bool profU8FwBuilt_;
	bool profU8RcBuilt_;
	bool profI16FwBuilt_;
	bool profI16RcBuilt_;

	size_t maxReadGaps_;  // read gaps the minimum score allows
	size_t maxRefGaps_;   // reference gaps the minimum score allows
	int phase_;           // 0 new, 1 reference set, 2 aligned
	bool fwStrand_;       // the forward strand is aligned
	const DnaStr* rd_;    // aligned strand
	const QualStr* qu_;   // its qualities
	int64_t refIdx_;
	int64_t refLen_;
	uint8_t* rf_;          // window of mask bytes
	size_t rfi_;           // first window position of the DP columns
	size_t rfEnd_;         // end (exclusive) of the DP columns
	const DPRect* dpRect_;
	int64_t minsc_;
	size_t cural_;         // next candidate to examine
	bool initedRef_;
	bool allow8_;          // 8-bit lanes may be tried
	bool extendMode_;      // seed extension (true) or opposite-mate search
	size_t ckptMinRows_;   // least DP rows for which checkpoints are used
	size_t ckptPow2_;      // log2 of the checkpoint interval
	bool ckptTriangle_;    // anti-diagonal triangles rather than squares

	EList<uint32_t> refWords_;                     // fetched window storage
	SStringExpandable<uint32_t, 1024, 2> refScratch_;  // scratch of the fetch
};

#endif  // TOVRA_SW_SETUP_H_
