/*
 * Carries one alignment run from the option globals to committed output files. The index is opened
 * before the scoring and SAM setup, because reference names and lengths taken from it feed the SAM
 * settings, the splice-site database and the sink. These objects then meet in multiseedSearch,
 * whose results reach fout through the output queue, while the SAM header is written to fout
 * directly beforehand. Afterwards the queue is flushed, the files are closed and the staged names
 * are committed as the very last step. A throw on the way leaves the cleanup to the owning
 * pointers and skips the commit.
 */
#include "align_driver.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>

#include "align_entry.h"
#include "aligner_opts.h"
#include "alphabet.h"
#include "aln_sink.h"
#include "fasta_lists.h"
#include "filebuf.h"
#include "index_load_params.h"
#include "index_locate.h"
#include "limit.h"
#include "multiseed_search.h"
#include "outq.h"
#include "pat.h"
#include "ref_agreement.h"
#include "reference.h"
#include "run_outputs.h"
#include "sam.h"
#include "scoring.h"
#include "search_state.h"
#include "splice_site.h"
#include "splice_site_prob.h"
#include "system_reason.h"
#include "timer.h"
#include "tokenize.h"
#include "version.h"

namespace {

void progress(const char* label) {
	if (gVerbose == 0 && !startVerbose) return;
	std::cerr << label;
	logTime(std::cerr, true);
}

// A splice-site file named by the user opens, or the run stops here.
void readSpliceSiteFile(SpliceSiteDB& db, const std::string& name, bool novel,
                        const char* what) {
	// An empty name means that no such file was asked for, so driver can call this for both kinds
	// without testing first.
	if (name.empty()) return;
	std::ifstream in(name.c_str());
	if (!in.is_open()) {
		std::cerr << "Error: could not open " << what << " file \"" << name << "\" for reading"
		          << std::endl;
		throw 1;
	}
	db.read(in, novel, name);
	// A read error (a directory opens but cannot be read) is not an empty file.
	if (in.bad()) {
		// Tests bad() and not fail(), because reading up to the end of a file normally sets the
		// fail bit too.
		std::cerr << "Error: could not read " << what << " file \"" << name << "\"" << std::endl;
		throw 1;
	}
}

// The sanity check of the index against the --orig sequences.
void checkAgainstOrigs(AlignIndex& ebwt, const EList<SString<char> >& os) {
	// The counts are compared first and the loop runs only while same holds, so plen() is not
	// indexed when they differ: 3 references against 2 originals fail without one length being
	// read.
	bool same = ebwt.nPat() == os.size();
	for (size_t i = 0; same && i < os.size(); i++) same = ebwt.plen()[i] == os[i].length();
	if (!same) {
		std::cerr << "Error: the --orig sequences do not match the references of the index"
		          << std::endl;
		throw 1;
	}
	// The index is loaded for this check alone and evicted again, so the caller gets it back out
	// of memory, as it was before.
	ebwt.loadIntoMemory(0, -1, true, true, true, !noRefNames, startVerbose);
	ebwt.checkOrigs(os, false, false);
	ebwt.evictFromMemory();
}

}  // namespace

void driver(const std::string& indexBase, const std::string& outfileName) {
	progress("Entered driver(): ");
	// Before any output opens: no output may take the place of an input.
	refuseAliasedOutputs(indexBase, outfileName);
	initializeCntLut();
	// --orig references serve only the sanity check.
	EList<SString<char> > names, os;
	EList<uint64_t> nameLens, seqLens;
	// Without --orig, os stays empty, and that also turns off the comparison with the index
	// further down.
	if (!origString.empty()) {
		EList<std::string> origFiles;
		tokenize(origString, ",", origFiles);
		parseFastas(origFiles, names, nameLens, os, seqLens);
	}
	PatternParams pp;
	pp.format = format;
	pp.fileParallel = fileParallel;
	pp.seed = seed;
	pp.useSpinlock = useSpinlock;
	pp.solexaQuals = solexaQuals;
	pp.phred64Quals = phred64Quals;
	pp.integerQuals = integerQuals;
	pp.fuzzy = fuzzy;
	// The -F handler rejects values above MAX_I32, so these narrowing casts keep the value it
	// stored.
	pp.sampleLen = (int32_t)fastaContLen;
	pp.sampleFreq = (int32_t)fastaContFreq;
	pp.skip = skipReads;
	pp.trim5 = gTrim5;
	pp.trim3 = gTrim3;
	progress("Creating PatternSource: ");
	std::unique_ptr<PairedPatternSource> patsrc(PairedPatternSource::setupPatternSources(
	    queries, mates1, mates2, mates12, qualities, qualities1, qualities2, pp,
	    gVerbose != 0 || startVerbose));
	progress("Opening hit output file: ");
	// Regular output files are written under temporary names and take their
	// final names only when the run has succeeded.
	std::unique_ptr<OutFileBuf> fout(
	    outfileName.empty() ? new OutFileBuf()
	                        : new OutFileBuf(stagedOutputPath(outfileName), outfileName, false));
	progress("About to initialize fw Ebwt: ");
	// Later steps locate the index, its names and the packed reference through adjIdxBase, not
	// through the base the user typed.
	adjIdxBase = adjustEbwtBase(argv0, indexBase, gVerbose != 0);
	IndexLoadParams lp;
	lp.overrideOffRate = offRate;
	lp.useMm = useMm;
	lp.useShmem = useShmem;
	lp.mmSweep = mmSweep;
	lp.readNames = !noRefNames;
	lp.verbose = gVerbose != 0;
	lp.startVerbose = startVerbose;
	lp.sanityCheck = sanityCheck != 0;
	std::unique_ptr<AlignIndex> ebwt(new AlignIndex(adjIdxBase, lp));
	std::unique_ptr<AlignIndex> ebwtBw;
	// The mirror index is needed only for seed mismatches or the up-front 1-mismatch step.
	// Otherwise ebwtBw stays null, and the search receives that null pointer.
	if (multiseedMms > 0 || do1mmUpFront) {
		progress("About to initialize rev Ebwt: ");
		// Copied after lp is complete, so both indexes share every setting except the two changed
		// here.
		IndexLoadParams mirror = lp;
		mirror.requireEntireRev = 1;
		mirror.fw = false;
		ebwtBw.reset(new AlignIndex(adjIdxBase + ".rev", mirror));
	}
	if (sanityCheck && !os.empty()) checkAgainstOrigs(*ebwt, os);
	// With one thread there is nothing to reorder, so --reorder together with -p 1 passes false.
	std::unique_ptr<OutputQueue> oq(new OutputQueue(*fout, reorder && nthreads > 1,
	                                                (size_t)nthreads, nthreads > 1, skipReads));
	std::unique_ptr<Timer> searchTimer(new Timer(std::cerr, "Time searching: ", timing != 0));
	// Must precede the Scoring constructor, which takes bonusMatch as an argument.
	if (bonusMatch > 0 && !localAlign) {
		std::cerr << "Warning: Match bonus always = 0 in --end-to-end mode; ignoring user setting"
		          << std::endl;
		bonusMatch = 0;
	}
	std::unique_ptr<Scoring> sc(new Scoring(
	    bonusMatch, penMmcType, penMmcMax, penMmcMin, scoreMin, nCeil, penNType, penN, penNCatPair,
	    penRdGapConst, penRfGapConst, penRdGapLinear, penRfGapLinear, gGapBarrier, penCanSplice,
	    penNoncanSplice, &penIntronLen));
	std::unique_ptr<EList<size_t> > reflens(new EList<size_t>());
	std::unique_ptr<EList<std::string> > refnames(new EList<std::string>());
	for (size_t i = 0; i < ebwt->nPat(); i++) reflens->push_back(ebwt->plen()[i]);
	// The names go into the SAM configuration, which takes one per length.
	bool namesWhole = false;
	readEbwtRefnames(adjIdxBase, *refnames, namesWhole);
	checkRefnames(adjIdxBase, ebwt->nPat(), *refnames, namesWhole);
	checkRefnamesDistinct(adjIdxBase, *refnames);
	// The switches go in the order the settings declare them.
	std::unique_ptr<SamConfig> samc(new SamConfig(
	    *refnames, *reflens, samTruncQname, samOmitSecSeqQual, samNoUnal, "tovra", "tovra",
	    TOVRA_VERSION, argstr, rgs_optflag, rna_strandness, sam_print_as, sam_print_xs,
	    sam_print_xss, sam_print_yn, sam_print_xn, sam_print_cs, sam_print_cq, sam_print_x0,
	    sam_print_x1, sam_print_xm, sam_print_xo, sam_print_xg, sam_print_nm, sam_print_md,
	    sam_print_yf, sam_print_yi, sam_print_ym, sam_print_yp, sam_print_yt, sam_print_ys,
	    sam_print_zs, sam_print_xr, sam_print_xt, sam_print_xd, sam_print_xu, sam_print_ye,
	    sam_print_yl, sam_print_yu, sam_print_xp, sam_print_yr, sam_print_zb, sam_print_zr,
	    sam_print_zf, sam_print_zm, sam_print_zi, sam_print_zp, sam_print_zu, sam_print_xs_a));
	// Declared outside the block so that it outlives the timer, whose lifetime covers the
	// reference load only.
	std::unique_ptr<BitPairReference> refs;
	{
		Timer _t(std::cerr, "Time loading reference: ", timing != 0);
		RefLoadParams rp;
		rp.sanity = sanityCheck != 0;
		rp.useMm = useMm;
		rp.useShmem = useShmem;
		rp.mmSweep = mmSweep;
		rp.verbose = gVerbose != 0;
		rp.startVerbose = startVerbose;
		refs.reset(new BitPairReference(adjIdxBase, rp));
		if (!refs->loaded()) throw 1;
	}
	checkRefLengths(*ebwt, *refs, *refnames, adjIdxBase);
	init_junction_prob();
	// Temporary splice sites need both directions, so useTempSpliceSite alone makes both flags
	// true. With it off and only a known-sites file given, the database is read but not written.
	const bool ssWrite = !novelSpliceSiteOutfile.empty() || useTempSpliceSite;
	const bool ssRead = !knownSpliceSiteInfile.empty() || !novelSpliceSiteInfile.empty() ||
	                    useTempSpliceSite;
	std::unique_ptr<SpliceSiteDB> db(
	    new SpliceSiteDB(*refs, *refnames, nthreads > 1, ssWrite, ssRead));
	// Keeps the global ssdb pointing at this run's database. When an exception unwinds, publish is
	// destroyed before db, being declared after it, so the pointer is cleared before the database
	// is freed.
	struct SsdbPublish {
		explicit SsdbPublish(SpliceSiteDB* p) { ssdb = p; }
		~SsdbPublish() { ssdb = nullptr; }
	} publish(db.get());
	readSpliceSiteFile(*db, knownSpliceSiteInfile, false, "known splice-site");
	readSpliceSiteFile(*db, novelSpliceSiteInfile, true, "novel splice-site");
	// The output file of splice sites opens now, so that a path that cannot
	// be written stops the run before any alignment.
	std::unique_ptr<std::ofstream> ssOut;
	if (!novelSpliceSiteOutfile.empty()) {
		const std::string path = stagedOutputPath(novelSpliceSiteOutfile);
		errno = 0;
		ssOut.reset(new std::ofstream(path.c_str()));
		if (!ssOut->is_open()) {
			// Saved at once, because the stream output below may itself change errno.
			const int err = errno;
			std::cerr << "Error: could not open novel splice-site output file \""
			          << novelSpliceSiteOutfile << "\" for writing" << systemReason(err) << std::endl;
			throw 1;
		}
	}
	std::unique_ptr<AlnSinkSam> sink(
	    new AlnSinkSam(*oq, *samc, *refnames, gQuiet != 0, db.get()));
	if (!samNoHead) {
		SamConfig::TextBuf buf;
		samc->printHeader(buf, rgid, rgs, true, !samNoSQ, true);
		fout->writeString(buf);
	}
	progress("Dispatching to search driver: ");
	std::unique_ptr<OutFileBuf> metricsOfb;
	// Without both a file and a positive interval, metricsOfb stays null and the search is given
	// no metrics file.
	if (!metricsFile.empty() && metricsIval > 0) {
		metricsOfb.reset(new OutFileBuf(stagedOutputPath(metricsFile), metricsFile, false));
	}
	multiseedSearch(*sc, *patsrc, *sink, *ebwt, ebwtBw.get(), *refs, metricsOfb.get());
	if (ebwt->isInMemory()) ebwt->evictFromMemory();
	ebwtBw.reset();
	if (gQuiet == 0 && !seedSumm) {
		// A zero mhits, which -k and -a store, means no limit: it becomes MAX_SIZE_T, while an
		// mhits of 5 stays 5.
		const size_t repThresh = mhits == 0 ? MAX_SIZE_T : (size_t)mhits;
		sink->finish(repThresh, gReportDiscordant, gReportMixed, hadoopOut);
	}
	if (ssOut) {
		errno = 0;
		db->print(*ssOut);
		ssOut->close();
		// Tested after close(), because buffered text may reach the disk only then, and a full
		// disk would show up no earlier.
		if (ssOut->fail()) {
			const int err = errno;
			std::cerr << "Error: could not write novel splice-site output file \""
			          << novelSpliceSiteOutfile << "\"" << systemReason(err) << std::endl;
			throw 1;
		}
	}
	// Has to run while fout is still open, since the queue writes into it. The assertions then
	// check that each started read was also finished and flushed.
	oq->flush(true, true);
	assert_eq(oq->numStarted(), oq->numFinished());
	assert_eq(oq->numFinished(), oq->numFlushed());
	patsrc.reset();
	sink.reset();
	db.reset();
	// Closed here, not by the owners' resets, so that a failed final write
	// unwinds as an error instead of escaping a noexcept reset.
	if (metricsOfb) metricsOfb->close();
	metricsOfb.reset();
	fout->close();
	fout.reset();
	refs.reset();
	samc.reset();
	refnames.reset();
	reflens.reset();
	// This timer was started before the scoring setup, so its span includes loading the reference
	// and closing the outputs, not the search alone.
	searchTimer.reset();
	oq.reset();
	ebwt.reset();
	commitRunOutputs();
}
