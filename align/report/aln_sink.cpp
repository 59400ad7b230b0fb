/*
 * Expands a read's selected alignments into append calls, formats seed-summary lines and prints
 * the run's totals. reportHits and reportUnaligned settle which alignment goes in which argument,
 * which record is primary and which mate counts as the opposite one; the virtual append, in
 * AlnSinkSam a call on the SamConfig, produces the record itself. Records go into the caller's
 * buffer. The summary is computed from met_ alone, so a worker's counters must be merged before
 * finish is called if they are to show up in it.
 */
#include "aln_sink.h"

#include <iomanip>
#include <iostream>

#include "assert_helpers.h"
#include "limit.h"

// Zero also serves takeMin as the mark of a smallest value not yet set, so init has to start from
// this state.
void SeedAlSumm::reset() {
	nonzTot = nonzFw = nonzRc = 0;
	nrangeTot = nrangeFw = nrangeRc = 0;
	neltTot = neltFw = neltRc = 0;
	minNrangeFw = minNrangeRc = maxNrangeFw = maxNrangeRc = 0;
	minNeltFw = minNeltRc = maxNeltFw = maxNeltRc = 0;
}

void AlnSink::reportHits(TextBuf& o, StackedAln& staln, size_t threadId,
                         const Read* rd1, const Read* rd2, uint64_t rdid,
                         const EList<size_t>& select1,
                         const EList<size_t>* select2,
                         const EList<AlnRes>* rs1, const EList<AlnRes>* rs2,
                         bool /*maxed*/, const AlnSetSumm& summ,
                         const SeedAlSumm& ssm1, const SeedAlSumm& ssm2,
                         const AlnFlags* flags1, const AlnFlags* flags2,
                         const PerReadMetrics& prm, const Mapq& mapq,
                         const Scoring& sc, bool /*getLock*/) {
	assert(rd1 != nullptr || rd2 != nullptr);
	assert(rs1 != nullptr || rs2 != nullptr);
	AlnFlags f1, f2;
	// Copies let the primary mark change between records while the caller's flags stay untouched.
	// A null flags pointer is passed on as null, whatever its unused copy holds.
	if (flags1 != nullptr) f1 = *flags1;
	if (flags2 != nullptr) f2 = *flags2;
	const AlnFlags* pf1 = flags1 != nullptr ? &f1 : nullptr;
	const AlnFlags* pf2 = flags2 != nullptr ? &f2 : nullptr;
	f1.setPrimary(true);
	f2.setPrimary(true);
	if (select2 == nullptr) {
		for (size_t k = 0; k < select1.size(); k++) {
			// Without select2 one index picks from both lists, so rs1 and rs2 must run in parallel
			// when both are given: index 2 means alignment 2 of mate 1 together with alignment 2
			// of mate 2.
			const AlnRes* r1 = rs1 != nullptr ? &rs1->get(select1[k]) : nullptr;
			const AlnRes* r2 = rs2 != nullptr ? &rs2->get(select1[k]) : nullptr;
			append(o, staln, threadId, rd1, rd2, rdid, r1, r2, summ, ssm1, ssm2,
			       pf1, pf2, prm, mapq, sc, true);
			// pf1 and pf2 point at these copies, so the records from the second pass on are
			// secondary.
			f1.setPrimary(false);
			f2.setPrimary(false);
		}
		return;
	}
	// Both mates of a pair, each with its own unpaired selection: the two
	// primary records first, then each mate's secondaries, every one naming
	// the opposite mate's primary alignment.
	assert(rd1 != nullptr && rd2 != nullptr && flags1 != nullptr && flags2 != nullptr);
	// Entry 0 of both selections is read next, so neither may be empty.
	assert(!select1.empty() && !select2->empty());
	const AlnRes* a1 = rs1 != nullptr ? &rs1->get(select1[0]) : nullptr;
	const AlnRes* a2 = rs2 != nullptr ? &rs2->get((*select2)[0]) : nullptr;
	append(o, staln, threadId, rd1, rd2, rdid, a1, a2, summ, ssm1, ssm2, pf1,
	       pf2, prm, mapq, sc, true);
	f1.setPrimary(false);
	f2.setPrimary(false);
	// With select1 {3, 0} and select2 {1, 4, 2}, the call above pairs 3 with 1; this loop then
	// writes 0 against 1, and the next one writes 4 and 2 against 3. report2 is false so that the
	// opposite mate's primary is not written again.
	for (size_t k = 1; k < select1.size(); k++) {
		const AlnRes* r1 = rs1 != nullptr ? &rs1->get(select1[k]) : nullptr;
		append(o, staln, threadId, rd1, rd2, rdid, r1, a2, summ, ssm1, ssm2, pf1,
		       pf2, prm, mapq, sc, false);
	}
	for (size_t k = 1; k < select2->size(); k++) {
		const AlnRes* r2 = rs2 != nullptr ? &rs2->get((*select2)[k]) : nullptr;
		// Reads, seed summaries and flags swap places along with the alignments, because with
		// report2 false the mate to be written must come first.
		append(o, staln, threadId, rd2, rd1, rdid, r2, a1, summ, ssm2, ssm1, pf2,
		       pf1, prm, mapq, sc, false);
	}
}

void AlnSink::reportUnaligned(TextBuf& o, StackedAln& staln, size_t threadId,
                              const Read* rd1, const Read* rd2, uint64_t rdid,
                              const AlnSetSumm& summ, const SeedAlSumm& ssm1,
                              const SeedAlSumm& ssm2, const AlnFlags* flags1,
                              const AlnFlags* flags2, const PerReadMetrics& prm,
                              const Mapq& mapq, const Scoring& sc, bool report2,
                              bool /*getLock*/, const AlnRes* oppAln) {
	// oppAln, the opposite mate's alignment of a lone unaligned mate, only
	// sets the mate-reverse flag of its record.
	assert(oppAln == nullptr || rd2 == nullptr);
	// The first alignment is null, and oppAln travels in the second slot, which is free because a
	// lone mate has no rd2.
	append(o, staln, threadId, rd1, rd2, rdid, nullptr, oppAln, summ, ssm1,
	       ssm2, flags1, flags2, prm, mapq, sc, report2);
}

namespace {

// A smallest value of 0 counts as not yet set: any later value replaces it.
void takeMin(uint64_t& m, uint64_t v) {
	if (m == 0 || v < m) m = v;
}

void takeMax(uint64_t& m, uint64_t v) {
	if (v > m) m = v;
}

}  // namespace

void SeedAlSumm::init(const SeedResults& sr) {
	// The minima and maxima below are folded into the fields, so values left from an earlier call
	// must go first.
	reset();
	nonzTot = sr.nonzeroOffsets();
	nonzFw = sr.nonzeroOffsetsFw();
	nonzRc = sr.nonzeroOffsetsRc();
	nrangeTot = sr.numRanges();
	nrangeFw = sr.numRangesFw();
	nrangeRc = sr.numRangesRc();
	neltTot = sr.numElts();
	neltFw = sr.numEltsFw();
	neltRc = sr.numEltsRc();
	for (size_t i = 0; i < sr.numOffs(); i++) {
		SeedOffsetEntry fw = sr.entry(i, true);
		// The strands are judged separately, so an offset may count for one and not for the other.
		// Valid forward offsets with 4, 2 and 7 ranges give minNrangeFw 2 and maxNrangeFw 7.
		if (fw.valid) {
			takeMin(minNrangeFw, fw.nranges);
			takeMax(maxNrangeFw, fw.nranges);
			takeMin(minNeltFw, fw.nelts);
			takeMax(maxNeltFw, fw.nelts);
		}
		SeedOffsetEntry rc = sr.entry(i, false);
		if (rc.valid) {
			takeMin(minNrangeRc, rc.nranges);
			takeMax(maxNrangeRc, rc.nranges);
			takeMin(minNeltRc, rc.nelts);
			takeMax(maxNeltRc, rc.nelts);
		}
	}
}

SeedAlSumm toSeedAlSumm(const SeedResults& sr) {
	SeedAlSumm s;
	s.init(sr);
	return s;
}

void AlnSink::reportSeedSummary(TextBuf& o, const Read& rd, uint64_t rdid,
                                size_t /*threadId*/, const SeedResults& sr,
                                bool /*getLock*/) {
	const size_t n = sr.numOffs();
	// An offset counts as one try per strand, so 5 offsets give 10 tries in all, 5 forward and 5
	// on the other strand.
	appendSeedSummary(o, rd, rdid, 2 * n, sr.nonzeroOffsets(), sr.numRanges(),
	                  sr.numElts(), n, sr.nonzeroOffsetsFw(), sr.numRangesFw(),
	                  sr.numEltsFw(), n, sr.nonzeroOffsetsRc(), sr.numRangesRc(),
	                  sr.numEltsRc());
}

void AlnSink::reportEmptySeedSummary(TextBuf& o, const Read& rd, uint64_t rdid,
                                     size_t /*threadId*/, bool /*getLock*/) {
	appendSeedSummary(o, rd, rdid, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

void AlnSink::appendSeedSummary(TextBuf& o, const Read& rd, uint64_t /*rdid*/,
                                size_t seedsTried, size_t nonzero,
                                size_t ranges, size_t elts,
                                size_t seedsTriedFw, size_t nonzeroFw,
                                size_t rangesFw, size_t eltsFw,
                                size_t seedsTriedRc, size_t nonzeroRc,
                                size_t rangesRc, size_t eltsRc) {
	for (size_t i = 0; i < rd.name.length(); i++) {
		char c = rd.name[i];
		// The name "r7 len=50" is written as "r7"; a tab let through would shift the columns of
		// the counts.
		if (c == ' ' || c == '\t') break;
		o.append(c);
	}
	const size_t counts[] = {seedsTried,   nonzero,   ranges,   elts,
	                         seedsTriedFw, nonzeroFw, rangesFw, eltsFw,
	                         seedsTriedRc, nonzeroRc, rangesRc, eltsRc};
	for (size_t c : counts) {
		o.append('\t');
		std::string s = std::to_string(c);
		o.append(s.c_str(), s.length());
	}
	o.append('\n');
}

void AlnSink::finish(size_t repThresh, bool discord, bool mixed,
                     bool hadoopOut) const {
	if (!quiet_) printAlSumm(met_, repThresh, discord, mixed, hadoopOut);
}

void AlnSink::printPct(std::ostream& os, uint64_t num, uint64_t denom) {
	// The conversion to double comes before the multiplication, so a large count cannot wrap
	// around at 64 bits. 1 of 3 prints as 33.33%.
	double pct = denom == 0 ? 0.0 : (double)num * 100.0 / (double)denom;
	os << std::fixed << std::setprecision(2) << pct << '%';
}

void AlnSink::printAlSumm(const ReportingMetrics& met, size_t repThresh,
                          bool discord, bool mixed, bool hadoopOut) {
	printAlSumm(std::cerr, met, repThresh, discord, mixed, hadoopOut);
}

void AlnSink::printAlSumm(std::ostream& os, const ReportingMetrics& met,
                          size_t repThresh, bool discord, bool mixed,
                          bool hadoopOut) {
	// When repThresh is MAX_SIZE_T, conRep, conFailRep and unpRep stay out of the ">1 times" lines
	// below.
	const bool canRep = repThresh != MAX_SIZE_T;
	// One "<count> (<pct>)<text>" line.
	auto line = [&os](const char* indent, uint64_t n, uint64_t denom,
	                  const char* text) {
		os << indent << n << " (";
		printPct(os, n, denom);
		os << ")" << text << '\n';
	};
	// Hadoop Streaming picks counter updates out of standard error by the form
	// "reporter:counter:group,counter,amount", so the commas matter and the text needs a line of
	// its own.
	if (hadoopOut) os << "reporter:counter:Zorlen,Reads processed," << met.reads << '\n';
	if (met.reads > 0) {
		os << met.reads << " reads; of these:" << '\n';
	} else {
		os << met.reads << " reads" << '\n';
	}
	if (met.paired > 0) {
		line("  ", met.paired, met.reads, " were paired; of these:");
		line("    ", met.conFail, met.paired, " aligned concordantly 0 times");
		line("    ", met.conUni1, met.paired, " aligned concordantly exactly 1 time");
		uint64_t x = met.conUni2 + (canRep ? met.conRep : 0);
		line("    ", x, met.paired, " aligned concordantly >1 times");
		if (discord) {
			os << "    ----" << '\n';
			os << "    " << met.conFail << " pairs aligned concordantly 0 times; of these:" << '\n';
			line("      ", met.discord, met.conFail, " aligned discordantly 1 time");
		}
		if (mixed) {
			// AlnSinkWrap::finishRead counts a discordant pair in conFail as well as in discord,
			// so the difference is the pairs that aligned neither way. With conFail 4 and discord
			// 1, p is 3 and the percentages below are out of 6 mates.
			uint64_t p = met.conFail - met.discord;
			os << "    ----" << '\n';
			os << "    " << p << " pairs aligned 0 times concordantly or discordantly; of these:" << '\n';
			os << "      " << 2 * p << " mates make up the pairs; of these:" << '\n';
			line("        ", met.conFailFail, 2 * p, " aligned 0 times");
			line("        ", met.conFailUni1, 2 * p, " aligned exactly 1 time");
			uint64_t y = met.conFailUni2 + (canRep ? met.conFailRep : 0);
			line("        ", y, 2 * p, " aligned >1 times");
		}
	}
	if (met.unpaired > 0) {
		line("  ", met.unpaired, met.reads, " were unpaired; of these:");
		line("    ", met.unpFail, met.unpaired, " aligned 0 times");
		if (hadoopOut) {
			os << "reporter:counter:Zorlen 2,Unpaired reads with 0 alignments,"
			   << met.unpFail << '\n';
		}
		line("    ", met.unpUni1, met.unpaired, " aligned exactly 1 time");
		uint64_t z = met.unpUni2 + (canRep ? met.unpRep : 0);
		line("    ", z, met.unpaired, " aligned >1 times");
	}
	// The overall rate counts mates, so a pair weighs 2. 10 pairs and 5 unpaired reads make tot
	// 25; with 6 concordant pairs, 1 discordant pair, 2 mates aligned on their own and 4 aligned
	// unpaired reads, aligned is 12 + 2 + 2 + 4 = 20, printed as 80.00%.
	uint64_t tot = met.unpaired + 2 * met.paired;
	uint64_t aligned = 2 * (met.conUni + met.conRep) + 2 * met.discord +
	                   met.conFailUni + met.conFailRep + met.unpUni + met.unpRep;
	// Holds because finishRead and finishUnpaired enter a mate in at most one of the counters
	// summed above.
	assert_leq(aligned, tot);
	printPct(os, aligned, tot);
	os << " overall alignment rate" << '\n';
}

void AlnSinkSam::append(TextBuf& o, StackedAln& staln, size_t /*threadId*/,
                        const Read* rd1, const Read* rd2, uint64_t /*rdid*/,
                        const AlnRes* rs1, const AlnRes* rs2,
                        const AlnSetSumm& summ, const SeedAlSumm& /*ssm1*/,
                        const SeedAlSumm& /*ssm2*/, const AlnFlags* flags1,
                        const AlnFlags* flags2, const PerReadMetrics& prm,
                        const Mapq& mapq, const Scoring& sc, bool report2) {
	// The thread id, read id and seed summaries are dropped here; ssdb_ is added from the sink.
	samc_.append(o, staln, rd1, rd2, rs1, rs2, summ, flags1, flags2, prm, mapq,
	             sc, report2, ssdb_);
}
