/*
 * Prints the two short views of an index. The name printer needs just the stored names and the
 * reference count, while the summary adds the flag words of the index and its .rev mirror, and a
 * reduced load for parameters and lengths. Both check the names against the count before printing
 * them.
 */
#include "view_summary.h"

#include <cstdint>
#include <iostream>

#include "index_locate.h"
#include "view_opts.h"
#include "zr2_idx.h"

using namespace view_opts;

void print_index_sequence_names(const std::string& base, std::ostream& out) {
	EList<std::string> names;
	bool whole = false;
	readEbwtRefnames(base, names, whole);
	// A damaged or truncated file gives the wrong number of names, or names
	// that do not end as written.
	checkRefnames(base, readEbwtRefCount(base), names, whole);
	for (size_t i = 0; i < names.size(); i++) out << names[i] << std::endl;
}

void print_index_summary(const std::string& base, std::ostream& out) {
	const int32_t flags = Ebwt<uint32_t>::readFlags(base);
	const int32_t flagsRev = Ebwt<uint32_t>::readFlags(base + ".rev");
	const bool color = readEbwtColor(base);
	const bool entireReverse = readEntireReverse(base + ".rev");
	IndexLoadParams lp;
	lp.color = color ? 1 : 0;
	// The code below uses the header, the reference count and the lengths, so samples, k-mer
	// tables and fragments are not read.
	lp.readSamples = lp.readKmerTables = lp.readFragments = false;
	lp.verbose = lp.startVerbose = verbose != 0;
	Ebwt<uint32_t> ebwt(base, lp);
	EList<std::string> names;
	bool whole = false;
	readEbwtRefnames(base, names, whole);
	// Negated in 64 bits: a damaged flag word may be the smallest int32.
	out << "Flags" << '\t' << -(int64_t)flags << std::endl;
	out << "Reverse flags" << '\t' << -(int64_t)flagsRev << std::endl;
	out << "Colorspace" << '\t' << (color ? "1" : "0") << std::endl;
	out << "2.0-compatible" << '\t' << (entireReverse ? "1" : "0") << std::endl;
	// An offRate of 5 prints as 1 in 32.
	out << "SA-Sample" << "\t1 in " << ((int64_t)1 << ebwt.eh().offRate()) << std::endl;
	out << "FTab-Chars" << '\t' << ebwt.eh().ftabChars() << std::endl;
	checkRefnames(base, ebwt.nPat(), names, whole);
	const uint32_t* plen = ebwt.plen();
	for (size_t i = 0; i < names.size(); i++) {
		// For a colour index the printed length is the stored one plus 1, so 99 prints as 100,
		// matching the FASTA output. Widening first keeps the sum from wrapping at 32 bits.
		out << "Sequence-" << (i + 1) << '\t' << names[i] << '\t'
		    << ((uint64_t)plen[i] + (color ? 1 : 0)) << std::endl;
	}
}
