#include "index_pass.h"

#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <sstream>

#include "builder_opts.h"
#include "hier_build.h"
#include "ref_join.h"
#include "ref_names.h"
#include "ref_write.h"
#include "registered_files.h"
#include "s2b_dna_string.h"
#include "sstring.h"
#include "timer.h"

using namespace builder_opts;

namespace {

// The pass's input readers with what they read from; all released when the
// pass ends, however it ends.
struct PassInputs {
	EList<FileBuf*> kept;          // non-empty inputs, in token order
	EList<std::string> keptNames;  // the file each of them reads, for messages
	EList<FileBuf*> skipped;       // empty inputs, kept open until the pass ends
	std::istringstream* seqs;      // the sequences given on the command line

	PassInputs() : kept(9), keptNames(9), skipped(9), seqs(nullptr) {}

	~PassInputs() {
		release(kept);
		release(skipped);
		delete seqs;
	}

	static void release(EList<FileBuf*>& l) {
		for (size_t i = 0; i < l.size(); i++) {
			l[i]->close();
			delete l[i];
		}
		l.clear();
	}
};

void openInputs(EList<std::string>& infiles, PassInputs& in) {
	if (format == 7) {
		std::ostringstream fa;
		for (size_t i = 0; i < infiles.size(); i++) fa << ">" << i << "\n" << infiles[i] << "\n";
		in.seqs = new std::istringstream(fa.str());
		in.kept.push_back(new FileBuf(in.seqs));
		in.keptNames.push_back("the command line");
		return;
	}
	// Every input is read at least twice, so it must be a regular file; a
	// pipe or a directory is refused before anything is written.
	for (size_t i = 0; i < infiles.size(); i++) {
		struct stat st;
		if (stat(infiles[i].c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
			std::cerr << "Error: reference input is not a regular file (it is read more than once): "
			          << infiles[i] << std::endl;
			throw 1;
		}
	}
	for (size_t i = 0; i < infiles.size(); i++) {
		FILE* f = fopen(infiles[i].c_str(), "r");
		if (f == nullptr) {
			std::cerr << "Error: could not open " << infiles[i] << std::endl;
			throw 1;
		}
		FileBuf* fb = new FileBuf(f);
		if (fb->peek() == -1 || fb->eof()) {
			in.skipped.push_back(fb);
			std::cerr << "Warning: Empty fasta file: '" << infiles[i] << "'" << std::endl;
			continue;
		}
		in.kept.push_back(fb);
		in.keptNames.push_back(infiles[i]);
		if (fb->get() != '>') {
			std::cerr << "Reference file does not seem to be a FASTA file" << std::endl;
			throw 1;
		}
		fb->reset();
	}
}

std::string describeNameLine(const IndexRefName& n, const EList<std::string>& inputs) {
	if (n.numbered) {
		return "an empty name line in " + inputs[n.input] + " (numbered " + n.name + ")";
	}
	return "\">" + n.name + "\" in " + inputs[n.input];
}

// SAM records name a reference by its name line up to the first white
// space and need one name per reference: inputs in which two sequences of
// the index share that name are refused before anything is written.
void refuseSameSamNames(PassInputs& in, const RefReadInParams& refparams) {
	EList<IndexRefName> seqs;
	readIndexRefNames(in.kept, refparams, seqs);
	EList<std::string> names;
	for (size_t i = 0; i < seqs.size(); i++) names.push_back(seqs[i].name);
	size_t a = 0, b = 0;
	if (!findSameSamRefNames(names, a, b)) return;
	std::cerr << "Error: references " << (a + 1) << " and " << (b + 1)
	          << " would have the same name \"" << samRefName(names[a])
	          << "\" in SAM records, which end a name at its first white space: "
	          << describeNameLine(seqs[a], in.keptNames) << " and "
	          << describeNameLine(seqs[b], in.keptNames) << "; give each sequence a name of its own"
	          << std::endl;
	throw 1;
}

// Base codes as letters, for the restore check's printout.
std::string codesToText(const SString<char>& s) {
	std::string out(s.length(), 'N');
	for (size_t i = 0; i < s.length(); i++) out[i] = "ACGTN"[(int)s[i] < 4 ? (int)s[i] : 4];
	return out;
}

void restoreCheck(HierEbwt32& h, EList<FileBuf*>& is, EList<RefRecord>& szs,
                  const RefReadInParams& refparams, int reverse) {
	h.loadIntoMemory(0, 0, true, true, true, false, false);
	SString<char> restored;
	h.restore(restored);
	h.evictFromMemory();
	SString<char> joined;
	joined.resize(joinedLength(szs));
	readJoinedText(is, szs, refparams, joined, nullptr);
	if (reverse == 1) joined.reverse();
	if (!sstr_eq(restored, joined)) {
		assert(false);
		std::cerr << "Error: the text restored from the index differs from the input ("
		          << restored.length() << " vs " << joined.length() << " bases)" << std::endl;
		throw 1;
	}
	if (verbose) {
		if (restored.length() < 1000) {
			std::cout << "Passed restore check: " << codesToText(restored) << std::endl;
		} else {
			std::cout << "Passed restore check: (" << restored.length() << " chars)" << std::endl;
		}
	}
}

}  // namespace

template <typename TStr>
void driver(const std::string& infile, EList<std::string>& infiles, const std::string& outfile,
            bool packed, int reverse) {
	(void)infile;
	assert_gt(infiles.size(), (size_t)0);
	RefReadInParams refparams(false, reverse, nsToAs, false);
	PassInputs in;
	openInputs(infiles, in);
	if (in.kept.empty()) {
		std::cerr << "Warning: All fasta inputs were empty" << std::endl;
		throw 1;
	}
	// Both passes read the same names.
	if (reverse == 0) refuseSameSamNames(in, refparams);
	EList<RefRecord> szs(9);
	std::pair<uint64_t, uint64_t> sztot(0, 0);
	if (verbose) std::cout << "Reading reference sizes" << std::endl;
	{
		Timer timer(std::cout, "  Time reading reference sizes: ", verbose);
		if (reverse == 0 && (writeRef || justRef)) {
			const std::string refFiles[2] = {outfile + ".3.zr2", outfile + ".4.zr2"};
			claimOutputFiles(refFiles, 2);
			sztot = szsFromFasta(in.kept, outfile, bigEndian != 0, refparams, szs, sanityCheck != 0);
		} else {
			sztot = szsFromFasta(in.kept, std::string(), bigEndian != 0, refparams, szs,
			                     sanityCheck != 0);
		}
	}
	if (justRef) return;
	if (sztot.first == 0) {
		std::cerr << "Error: No unambiguous stretches of characters in the input.  Aborting..."
		          << std::endl;
		throw 1;
	}
	const int period = noDc ? 0 : dcv;
	// Refused before the global index files are opened.
	checkGlobalBuildInput(szs, offRate, period);
	checkLocalBuildInput(szs, localOffRate);
	const std::string idxFiles[2] = {outfile + ".1.zr2", outfile + ".2.zr2"};
	claimOutputFiles(idxFiles, 2);
	IndexLoadParams lp;
	lp.requireEntireRev = 1;
	lp.fw = reverse == 0;
	lp.verbose = verbose != 0;
	lp.passOnAllocFailure = autoMem;
	lp.sanityCheck = sanityCheck != 0;
	lp.deferRead = true;  // the build writes the files first
	HierEbwt32 h(outfile, lp);
	IndexBuildParams bp;
	bp.packed = packed;
	bp.fw = reverse == 0;
	bp.lineRate = lineRate;
	bp.offRate = offRate;
	bp.ftabChars = ftabChars;
	bp.localOffRate = localOffRate;
	bp.localFtabChars = localFtabChars;
	bp.bmax = bmax;
	bp.bmaxSqrtMult = bmaxMultSqrt;
	bp.bmaxDivN = bmaxDivN;
	bp.dcv = period;
	bp.seed = (uint32_t)seed;
	bp.verbose = verbose != 0;
	bp.autoMem = autoMem;
	bp.sanityCheck = sanityCheck != 0;
	TStr s;
	hierEbwtBuild(h, s, outfile, in.kept, szs, (uint32_t)sztot.first, refparams, bp);
	if (verbose) h.eh().print(std::cout);
	if (sanityCheck) restoreCheck(h, in.kept, szs, refparams, reverse);
}

template void driver<SString<char> >(const std::string&, EList<std::string>&, const std::string&,
                                     bool, int);
template void driver<S2bDnaString>(const std::string&, EList<std::string>&, const std::string&,
                                   bool, int);
