/*
 * Formats SAM text: the header, and one record per mate with its mandatory columns and the
 * optional fields switched on at construction. append handles the mates in turn; appendMate writes
 * the columns through printColumns, then the optional fields for an aligned or an unaligned read,
 * then the line end. The StackedAln passed along is shared state: printColumns loads it for the
 * current alignment, and the MD field later reads the same contents. Junctions of written spliced
 * alignments are also given to the splice site database, if there is one.
 */
#include "sam.h"

#include <sys/time.h>

#include <cctype>

#include "assert_helpers.h"
#include "splice_site.h"

namespace {

// Indexed by base code 0 to 4, so a base's complement is 3 minus its code and N stays as it is.
const char* const kDnaLetters = "ACGTN";

// Minimum anchor length of the junctions learned from written alignments.
const uint32_t kLearnMinAnchor = 15;

bool isWs(char c) { return isspace((unsigned char)c) != 0; }

void appendUptoWs(SamConfig::TextBuf& o, const char* s, size_t n) {
	for (size_t i = 0; i < n && !isWs(s[i]); i++) o.append(s[i]);
}

void samBeginField(SStringExpandable<char, 1024, 2>& o, bool& first,
                   const char* tag) {
	// The mandatory columns already end in a tab, so the first optional field must not add
	// another. The shared flag carries this from one print method to the next, even when the
	// earlier ones wrote nothing.
	if (!first) o.append('\t');
	first = false;
	o.append(tag);
}

void samAppendInt(SStringExpandable<char, 1024, 2>& o, int64_t v) {
	// Room enough for a 64-bit value: at most 20 characters and the terminator.
	char buf[32];
	itoa10<int64_t>(v, buf);
	o.append(buf);
}

void samAppendUInt(SStringExpandable<char, 1024, 2>& o, uint64_t v) {
	char buf[32];
	itoa10<uint64_t>(v, buf);
	o.append(buf);
}

void samLearnSplices(SpliceSiteDB* ssdb, const Read& rd, const AlnRes* rs) {
	// Unaligned mates and alignments without a splice have no junction to teach, and the database
	// itself is optional.
	if (ssdb == nullptr || rs == nullptr || !rs->spliced()) return;
	ssdb->addSpliceSite(rd, *rs, kLearnMinAnchor);
}

void appendScoreOrNA(SamConfig::TextBuf& o, const AlnScore& s) {
	if (s.valid()) {
		samAppendInt(o, s.score());
	} else {
		o.append("NA");
	}
}

}  // namespace

void printOptFieldNewlineEscapedZ(SStringExpandable<char, 1024, 2>& o,
                                  const SStringExpandable<char, 1024, 2>& s) {
	static const char* const hex = "0123456789ABCDEF";
	for (size_t i = 0; i < s.length(); i++) {
		char c = s[i];
		// The percent sign is escaped too, so the text can be decoded without doubt: a line feed
		// becomes %0A and a literal percent sign %25.
		if (c == '\n' || c == '\r' || c == '%') {
			o.append('%');
			// The cast keeps the shift from working on a negative value where char is signed.
			o.append(hex[((unsigned char)c >> 4) & 15]);
			o.append(hex[(unsigned char)c & 15]);
		} else {
			o.append(c);
		}
	}
}

SamConfig::SamConfig(
    const EList<std::string>& refnames, const EList<size_t>& reflens,
    bool truncQname, bool omitSecSeqQual, bool noUnal, const std::string& pgId,
    const std::string& pgName, const std::string& pgVersion,
    const std::string& commandLine, const std::string& rgOptField,
    int rnaStrandness, bool print_as, bool print_xs, bool print_xss,
    bool print_yn, bool print_xn, bool print_cs, bool print_cq, bool print_x0,
    bool print_x1, bool print_xm, bool print_xo, bool print_xg, bool print_nm,
    bool print_md, bool print_yf, bool print_yi, bool print_ym, bool print_yp,
    bool print_yt, bool print_ys, bool print_zs, bool print_xr, bool print_xt,
    bool print_xd, bool print_xu, bool print_ye, bool print_yl, bool print_yu,
    bool print_xp, bool print_yr, bool print_zb, bool print_zr, bool print_zf,
    bool print_zm, bool print_zi, bool print_zp, bool print_zu,
    bool print_xs_a)
    : truncQname_(truncQname),
      omitSecSeqQual_(omitSecSeqQual),
      noUnal_(noUnal),
      pgId_(pgId),
      pgName_(pgName),
      pgVersion_(pgVersion),
      pgCommandLine_(commandLine),
      rgOptField_(rgOptField),
      refnames_(refnames),
      reflens_(reflens),
      rna_strandness_(rnaStrandness),
      print_as_(print_as),
      print_xs_(print_xs),
      print_xss_(print_xss),
      print_yn_(print_yn),
      print_xn_(print_xn),
      print_cs_(print_cs),
      print_cq_(print_cq),
      print_x0_(print_x0),
      print_x1_(print_x1),
      print_xm_(print_xm),
      print_xo_(print_xo),
      print_xg_(print_xg),
      print_nm_(print_nm),
      print_md_(print_md),
      print_yf_(print_yf),
      print_yi_(print_yi),
      print_ym_(print_ym),
      print_yp_(print_yp),
      print_yt_(print_yt),
      print_ys_(print_ys),
      print_zs_(print_zs),
      print_xr_(print_xr),
      print_xt_(print_xt),
      print_xd_(print_xd),
      print_xu_(print_xu),
      print_ye_(print_ye),
      print_yl_(print_yl),
      print_yu_(print_yu),
      print_xp_(print_xp),
      print_yr_(print_yr),
      print_zb_(print_zb),
      print_zr_(print_zr),
      print_zf_(print_zf),
      print_zm_(print_zm),
      print_zi_(print_zi),
      print_zp_(print_zp),
      print_zu_(print_zu),
      print_xs_a_(print_xs_a) {
	assert(repOk());
}

bool SamConfig::repOk() const {
	// The two lists are parallel: printSqLines reads a length by the index of its name.
	assert_eq(refnames_.size(), reflens_.size());
	return true;
}

void SamConfig::printHeader(TextBuf& o, const std::string& rgid,
                            const std::string& rgs, bool printHd, bool printSq,
                            bool printPg) const {
	// SAM wants the HD line, when present, to be the first line of the header.
	if (printHd) printHdLine(o, "1.0");
	if (printSq) printSqLines(o);
	if (!rgid.empty()) {
		o.append("@RG");
		// Both strings are copied as they are, so any tabs and tags inside the line must already
		// be part of them.
		o.append(rgid.c_str(), rgid.length());
		o.append(rgs.c_str(), rgs.length());
		o.append('\n');
	}
	if (printPg) printPgLine(o);
}

void SamConfig::printHdLine(TextBuf& o, const char* version) const {
	o.append("@HD\tVN:");
	o.append(version);
	o.append("\tSO:unsorted\n");
}

void SamConfig::printSqLines(TextBuf& o) const {
	for (size_t i = 0; i < refnames_.size(); i++) {
		o.append("@SQ\tSN:");
		// Names go through the same cut at whitespace as in the records, so SN and RNAME agree.
		printRefName(o, refnames_[i]);
		o.append("\tLN:");
		samAppendUInt(o, reflens_[i]);
		o.append('\n');
	}
}

void SamConfig::printPgLine(TextBuf& o) const {
	o.append("@PG\tID:");
	o.append(pgId_.c_str(), pgId_.length());
	o.append("\tPN:");
	o.append(pgName_.c_str(), pgName_.length());
	o.append("\tVN:");
	o.append(pgVersion_.c_str(), pgVersion_.length());
	if (!pgCommandLine_.empty()) {
		// A header field ends at a tab or line end; those become blanks.
		o.append("\tCL:");
		for (char c : pgCommandLine_) o.append(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
	}
	o.append('\n');
}

void SamConfig::printReadName(TextBuf& o, const TextBuf& name,
                              bool omitSlashMate) const {
	size_t n = name.length();
	// Both mates of a pair must carry the same name, so r7/1 and r7/2 both become r7. This comes
	// before truncation: a name one character over the limit would otherwise lose just its digit
	// and keep a stray slash.
	if (omitSlashMate && n >= 2 && name[n - 2] == '/' &&
	    (name[n - 1] == '1' || name[n - 1] == '2' || name[n - 1] == '3')) {
		n -= 2;
	}
	if (truncQname_ && n > QNAME_MAX) n = QNAME_MAX;
	size_t i = 0;
	for (; i < n && !isWs(name[i]); i++) o.append(name[i]);
	if (i == 0) o.append('*');  // a QNAME is never empty
}

void SamConfig::printRefName(TextBuf& o, const std::string& name) const {
	appendUptoWs(o, name.c_str(), name.length());
}

void SamConfig::printRefNameFromIndex(TextBuf& o, size_t i) const {
	// The index must be a real reference; callers deal with -1, meaning none, before they come
	// here.
	assert_lt(i, refnames_.size());
	printRefName(o, refnames_[i]);
}

void SamConfig::countEdits(const EditList& ned, size_t& mms, size_t& gapOpens,
                           size_t& gapExts) {
	mms = gapOpens = gapExts = 0;
	for (size_t i = 0; i < ned.size(); i++) {
		const Edit& e = ned[i];
		if (e.isMismatch()) {
			mms++;
		} else if (e.isReadGap()) {
			// The first gap position counts both as an opening and as an extension, so three read
			// gaps at one position give one opening and three extensions.
			gapOpens++;
			gapExts++;
			// Gaps in the read share one position because they use up no read bases, so a run is
			// recognised by equal positions.
			while (i + 1 < ned.size() && ned[i + 1].pos == ned[i].pos &&
			       ned[i + 1].isReadGap()) {
				i++;
				gapExts++;
			}
		} else if (e.isRefGap()) {
			gapOpens++;
			gapExts++;
			// Gaps in the reference use up read bases, so a run has positions rising by one: 5 and
			// 6 are one gap, 5 and 7 are two. Since i moves along, the comparison is always with
			// the previous edit of the run.
			while (i + 1 < ned.size() && ned[i + 1].pos == ned[i].pos + 1 &&
			       ned[i + 1].isRefGap()) {
				i++;
				gapExts++;
			}
		}
	}
}

void SamConfig::printColumns(TextBuf& o, StackedAln& staln, const Read& rd,
                             const Read* rdo, const AlnRes* rs,
                             const AlnRes* rso, const AlnSetSumm& summ,
                             const AlnFlags& flags, const Mapq& mapq,
                             char* inps) const {
	const bool pair = flags.partOfPair();
	// No reference id for the opposite mate means there is no mate position to borrow in the
	// columns below.
	const bool noOpp = summ.orefid() == -1;
	if (rs != nullptr) {
		// The reset matters because the same object served the previous record. Left alignment has
		// to happen before the CIGAR and MD are built, so that both describe the same gap
		// placement.
		staln.reset();
		rs->initStacked(rd, staln);
		staln.leftAlign(false);
	}
	// QNAME
	printReadName(o, rd.name, pair);
	o.append('\t');
	// FLAG
	int fl = 0;
	// The mate bits are set only for reads that are part of a pair. A forward mate 1 in a
	// concordant pair with a reverse mate gets 1 + 2 + 32 + 64 = 99, and that mate gets 1 + 2 + 16
	// + 128 = 147.
	if (pair) {
		fl |= 1;
		if (flags.alignedConcordant()) fl |= 2;
		if (!flags.mateAligned()) fl |= 8;
		fl |= flags.readMate1() ? 64 : 128;
		// The mate's strand is known only when its alignment was passed in, hence the null check.
		if (flags.mateAligned() && rso != nullptr && !rso->fw()) fl |= 32;
	}
	if (!flags.isPrimary()) fl |= 256;
	if (rs != nullptr && !rs->fw()) fl |= 16;
	if (rs == nullptr) fl |= 4;
	samAppendInt(o, fl);
	o.append('\t');
	// RNAME and POS
	if (rs != nullptr) {
		printRefNameFromIndex(o, (size_t)rs->refid());
		o.append('\t');
		// Offsets are zero-based inside the program and SAM positions start at 1.
		samAppendInt(o, rs->refoff() + 1);
	} else if (noOpp) {
		o.append("*\t0");
	} else {
		// An unaligned read whose mate aligned takes the mate's position, so the two stay together
		// when the file is sorted by coordinate.
		printRefNameFromIndex(o, (size_t)summ.orefid());
		o.append('\t');
		samAppendInt(o, summ.orefoff() + 1);
	}
	o.append('\t');
	// MAPQ
	if (rs != nullptr) {
		// Mate numbers below 2 select the mate 1 side of the summary; the other read's length is 0
		// when there is none.
		int64_t q = mapq.mapq(summ, flags, rd.mate < 2, rd.length(),
		                      rdo == nullptr ? 0 : rdo->length(), inps);
		samAppendInt(o, q);
		o.append('\t');
	} else {
		o.append("0\t");
	}
	// CIGAR
	if (rs != nullptr) {
		staln.buildCigar(false);
		staln.writeCigar(&o, nullptr);
		o.append('\t');
	} else {
		o.append("*\t");
	}
	// RNEXT and PNEXT
	if (rs != nullptr && pair) {
		// The equals sign means the same reference as this record. If the mate has no alignment,
		// the record points at its own position, which is also where the unaligned mate's record
		// is placed when the summary holds that position.
		if (rso != nullptr && rso->refid() != rs->refid()) {
			printRefNameFromIndex(o, (size_t)rso->refid());
			o.append('\t');
		} else {
			o.append("=\t");
		}
		samAppendInt(o, (rso != nullptr ? rso->refoff() : rs->refoff()) + 1);
		o.append('\t');
	} else if (noOpp) {
		o.append("*\t0\t");
	} else {
		// RNAME was taken from the same opposite reference above, so the equals sign is right
		// here.
		o.append("=\t");
		samAppendInt(o, summ.orefoff() + 1);
		o.append('\t');
	}
	// TLEN
	if (rs != nullptr && rs->isFraglenSet()) {
		samAppendInt(o, rs->fragmentLength());
		o.append('\t');
	} else {
		o.append("0\t");
	}
	const bool starSec = !flags.isPrimary() && omitSecSeqQual_;
	// SEQ and QUAL follow the reference strand. An unaligned read has no strand and is printed as
	// it was sequenced.
	const bool fw = rs == nullptr || rs->fw();
	// SEQ
	const size_t len = rd.patFw.length();
	if (starSec || len == 0) {
		o.append('*');
	} else if (fw) {
		for (size_t i = 0; i < len; i++) o.append(kDnaLetters[(int)rd.patFw[i]]);
	} else {
		// Reverse complement built on the fly: ACN comes out as NGT.
		for (size_t i = len; i-- > 0;) {
			int c = rd.patFw[i];
			o.append(kDnaLetters[c < 4 ? 3 - c : 4]);
		}
	}
	o.append('\t');
	// QUAL
	const size_t qlen = rd.qual.length();
	if (starSec || qlen == 0) {
		o.append('*');
	} else if (fw) {
		o.append(rd.qual.toZBuf(), qlen);
	} else {
		// Qualities are reversed but not changed, so each stays beside its own base.
		for (size_t i = qlen; i-- > 0;) o.append(rd.qual[i]);
	}
	o.append('\t');
}

void SamConfig::printMinPerfectFields(TextBuf& o, bool& first, const Read& rd,
                                      const Scoring& sc) const {
	// One switch controls both fields: the minimum score for this read length and the perfect
	// score. They need no alignment, so unaligned records get them too.
	if (!print_yn_) return;
	samBeginField(o, first, "YN:i:");
	samAppendInt(o, sc.scoreMin.f<int64_t>((double)rd.length()));
	samBeginField(o, first, "Yn:i:");
	samAppendInt(o, sc.perfectScore(rd.length()));
}

void SamConfig::printScoreFields(TextBuf& o, bool& first, const Read& rd,
                                 const AlnRes& res, StackedAln& staln,
                                 const AlnSetSumm& summ,
                                 const Scoring& sc, bool secAsZs,
                                 bool& wroteZs) const {
	// Set on every path, so the caller can rely on it even when no second-best score is printed.
	wroteZs = false;
	if (print_as_) {
		samBeginField(o, first, "AS:i:");
		samAppendInt(o, res.score().score());
	}
	if (print_xs_) {
		AlnScore sec = summ.secbestMate(rd.mate < 2);
		if (sec.valid()) {
			// A tag may appear once per record. When the strand field is going to use XS, the
			// second-best score moves to ZS, and wroteZs then stops printFlagFields from writing
			// the seed under that same tag.
			samBeginField(o, first, secAsZs ? "ZS:i:" : "XS:i:");
			samAppendInt(o, sec.score());
			wroteZs = secAsZs;
		}
	}
	if (print_xn_) {
		samBeginField(o, first, "XN:i:");
		samAppendUInt(o, res.refNs());
	}
	size_t mms = 0, gapOpens = 0, gapExts = 0;
	countEdits(res.ned(), mms, gapOpens, gapExts);
	if (print_xm_) {
		samBeginField(o, first, "XM:i:");
		samAppendUInt(o, mms);
	}
	if (print_xo_) {
		samBeginField(o, first, "XO:i:");
		samAppendUInt(o, gapOpens);
	}
	if (print_xg_) {
		samBeginField(o, first, "XG:i:");
		samAppendUInt(o, gapExts);
	}
	if (print_nm_) {
		size_t nm = 0;
		for (size_t i = 0; i < res.ned().size(); i++) {
			// An intron is not a difference between read and reference, so splices stay out of the
			// edit distance.
			if (!res.ned()[i].isSpliced()) nm++;
		}
		samBeginField(o, first, "NM:i:");
		samAppendUInt(o, nm);
	}
	if (print_md_) {
		samBeginField(o, first, "MD:Z:");
		// Works on the alignment that printColumns loaded, so it must run after it and before the
		// next record reuses the object.
		staln.buildMdz();
		staln.writeMdz(&o, nullptr);
	}
	if (print_ys_ && summ.paired()) {
		samBeginField(o, first, "YS:i:");
		samAppendInt(o, res.oscore().score());
	}
	printMinPerfectFields(o, first, rd, sc);
}

void SamConfig::printFlagFields(TextBuf& o, bool& first, const Read& rd,
                                const AlnFlags& flags, bool zsTaken) const {
	// The seed gives way when ZS already carries the second-best score.
	if (print_zs_ && !zsTaken) {
		samBeginField(o, first, "ZS:i:");
		samAppendUInt(o, rd.seed);
	}
	if (print_yt_) {
		samBeginField(o, first, "");
		flags.printYT(o);
	}
	if (print_yp_ && flags.partOfPair() && flags.canMax()) {
		samBeginField(o, first, "");
		flags.printYP(o);
	}
	// Inside a pair, a limit on a mate's unpaired alignments says something only in mixed mode.
	if (print_ym_ && flags.canMax() &&
	    (flags.isMixedMode() || !flags.partOfPair())) {
		samBeginField(o, first, "");
		flags.printYM(o);
	}
	if (print_yf_ && flags.filtered()) {
		// This call gets the flag itself and handles its own separator, so first is cleared by
		// hand afterwards.
		flags.printYF(o, first);
		first = false;
	}
}

void SamConfig::printSummaryFields(TextBuf& o, bool& first, const Read& rd,
                                   const AlnFlags& flags,
                                   const AlnSetSumm& summ,
                                   const char* mapqInp) const {
	// Skipped while the buffer is empty, as it is when the model left nothing in it.
	if (print_yi_ && mapqInp != nullptr && mapqInp[0] != '\0') {
		samBeginField(o, first, "YI:Z:");
		o.append(mapqInp);
	}
	if (print_zp_ && flags.partOfPair()) {
		samBeginField(o, first, "ZP:Z:");
		// Either pair score may be missing even for a read that is part of a pair; NA then keeps
		// both fields present.
		appendScoreOrNA(o, summ.bestPaired());
		samBeginField(o, first, "Zp:Z:");
		appendScoreOrNA(o, summ.secbestPaired());
	}
	if (print_zu_) {
		bool mate1 = rd.mate <= 1;
		samBeginField(o, first, "ZU:i:");
		appendScoreOrNA(o, summ.best(mate1));
		samBeginField(o, first, "Zu:i:");
		appendScoreOrNA(o, summ.secbest(mate1));
	}
}

void SamConfig::printReadGroup(TextBuf& o, bool& first) const {
	if (rgOptField_.empty()) return;
	samBeginField(o, first, "");
	o.append(rgOptField_.c_str(), rgOptField_.length());
}

// Finds the transcript strand, from the splice direction when the library has no strandness and
// otherwise from the orientation and mate number. Returns false when there is none to print, and
// strand must not be read then. It is called twice per aligned record, once to choose the tag of
// the second-best score and once to print XS:A, and both calls must agree.
bool SamConfig::xsAStrand(const AlnRes& res, char& strand) const {
	if (!print_xs_a_) return false;
	if (rna_strandness_ == RNA_STRANDNESS_NONE) {
		// Only the values 2 and 3 name a strand; anything else leaves the field out.
		int sense = res.spliced_whichsense_transcript();
		if (sense == 2) {
			strand = '+';
		} else if (sense == 3) {
			strand = '-';
		} else {
			return false;
		}
	} else {
		// Plus is the default and the cases below list what turns it to minus. Under RF, a forward
		// mate 1 and a reverse mate 2 both give minus, so the two mates of an ordinary
		// inward-facing pair agree.
		strand = '+';
		const bool fw = res.fw();
		if (res.readMate1()) {
			if (fw && (rna_strandness_ == RNA_STRANDNESS_R ||
			           rna_strandness_ == RNA_STRANDNESS_RF)) {
				strand = '-';
			} else if (!fw && (rna_strandness_ == RNA_STRANDNESS_F ||
			                   rna_strandness_ == RNA_STRANDNESS_FR)) {
				strand = '-';
			}
		} else if (res.readMate2()) {
			if (fw && rna_strandness_ == RNA_STRANDNESS_FR) {
				strand = '-';
			} else if (!fw && rna_strandness_ == RNA_STRANDNESS_RF) {
				strand = '-';
			}
		}
	}
	return true;
}

void SamConfig::printXsA(TextBuf& o, bool& first, const AlnRes& res) const {
	char strand;
	if (!xsAStrand(res, strand)) return;
	samBeginField(o, first, "XS:A:");
	o.append(strand);
}

void SamConfig::printRawRecord(TextBuf& o, const Read& rd) const {
	if (!print_xr_) return;
	// The raw record starts a line of its own, so it has to come after all the optional fields.
	// Escaping its line ends keeps it to that one line.
	o.append('\n');
	printOptFieldNewlineEscapedZ(o, rd.rawRecord);
}

void SamConfig::printMetricsFields(TextBuf& o, bool& first,
                                   const PerReadMetrics& prm) const {
	if (print_xt_) {
		struct timeval now;
		gettimeofday(&now, nullptr);
		// The microsecond part may be negative and the sum still holds: from 10.9 s to 12.1 s is
		// 2000000 - 800000 = 1200000.
		int64_t us = ((int64_t)now.tv_sec - (int64_t)prm.startTime.tv_sec) * 1000000 +
		             ((int64_t)now.tv_usec - (int64_t)prm.startTime.tv_usec);
		samBeginField(o, first, "XT:i:");
		samAppendInt(o, us);
	}
	// Each switch prints two counters whose tags differ only in the case of the second letter. SAM
	// tags are case-sensitive, so these are separate fields.
	const struct {
		bool on;
		const char* tag1;
		uint64_t v1;
		const char* tag2;
		uint64_t v2;
	} pairs[] = {
	    {print_xd_, "XD:i:", prm.countXD, "Xd:i:", prm.countXd},
	    {print_xu_, "XU:i:", prm.countXU, "Xu:i:", prm.countXu},
	    {print_ye_, "YE:i:", prm.countYE, "Ye:i:", prm.countYe},
	    {print_yl_, "YL:i:", prm.countYL, "Yl:i:", prm.countYl},
	    {print_yu_, "YU:i:", prm.countYU, "Yu:i:", prm.countYu},
	};
	for (const auto& p : pairs) {
		if (!p.on) continue;
		samBeginField(o, first, p.tag1);
		samAppendUInt(o, p.v1);
		samBeginField(o, first, p.tag2);
		samAppendUInt(o, p.v2);
	}
	if (print_xp_) {
		// An array field: the prefix holds the element type and the first comma, so the loop adds
		// commas only between values.
		samBeginField(o, first, "XP:B:I,");
		const uint64_t xp[] = {prm.countXP1, prm.countXP2, prm.countXP3,
		                       prm.countXP4, prm.countXP5};
		for (size_t i = 0; i < 5; i++) {
			if (i > 0) o.append(',');
			samAppendUInt(o, xp[i]);
		}
	}
	if (print_yr_) {
		samBeginField(o, first, "YR:i:");
		samAppendUInt(o, prm.countYR);
	}
	if (print_zb_) {
		samBeginField(o, first, "ZB:i:");
		samAppendUInt(o, prm.countZB);
	}
	if (print_zr_) {
		samBeginField(o, first, "ZR:Z:");
		samAppendUInt(o, prm.countZR1);
		o.append(',');
		samAppendUInt(o, prm.countZR2);
		o.append(',');
		samAppendUInt(o, prm.countZR3);
	}
	if (print_zf_) {
		samBeginField(o, first, "ZF:i:");
		samAppendUInt(o, prm.countZF);
		samBeginField(o, first, "Zf:i:");
		samAppendUInt(o, prm.countZf);
	}
	if (print_zm_) {
		samBeginField(o, first, "ZM:Z:");
		char buf[32];
		prm.fmOps.print(o, buf);
	}
	if (print_zi_) {
		samBeginField(o, first, "ZI:i:");
		samAppendUInt(o, prm.countZI);
	}
}

void SamConfig::printAlignedOptFlags(TextBuf& o, bool first, const Read& rd,
                                     const AlnRes& res, StackedAln& staln,
                                     const AlnFlags& flags,
                                     const AlnSetSumm& summ, const PerReadMetrics& prm,
                                     const Scoring& sc,
                                     const char* mapqInp) const {
	char strand;
	bool zsTaken = false;
	// Runs before printFlagFields because it decides whether ZS is taken. Only the yes or no of
	// the strand test is used here; printXsA works out the strand again.
	printScoreFields(o, first, rd, res, staln, summ, sc, xsAStrand(res, strand), zsTaken);
	if (print_xss_) {
		// The smallest 64-bit value marks a score that was never set, and its field is then left
		// out instead of printed.
		const int64_t unset = MIN_I64;
		bool mate1 = rd.mate < 2;
		int64_t mine = mate1 ? prm.mateValue1 : prm.mateValue2;
		int64_t opp = mate1 ? prm.mateValue2 : prm.mateValue1;
		if (mine != unset) {
			samBeginField(o, first, "Xs:i:");
			samAppendInt(o, mine);
		}
		// The opposite mate's value makes sense only for a read that belongs to a pair.
		if (flags.partOfPair() && opp != unset) {
			samBeginField(o, first, "Ys:i:");
			samAppendInt(o, opp);
		}
	}
	printFlagFields(o, first, rd, flags, zsTaken);
	printSummaryFields(o, first, rd, flags, summ, mapqInp);
	printReadGroup(o, first);
	printMetricsFields(o, first, prm);
	printXsA(o, first, res);
	// Must stay last, since it ends the line of the record.
	printRawRecord(o, rd);
}

void SamConfig::printEmptyOptFlags(TextBuf& o, bool first, const Read& rd,
                                   const AlnFlags& flags, const AlnSetSumm& summ,
                                   const PerReadMetrics& prm, const Scoring& sc) const {
	(void)summ;
	printMinPerfectFields(o, first, rd, sc);
	// An unaligned record prints no second-best score, so ZS is free for the seed.
	printFlagFields(o, first, rd, flags, false);
	printReadGroup(o, first);
	printMetricsFields(o, first, prm);
	printRawRecord(o, rd);
}

void SamConfig::appendMate(TextBuf& o, StackedAln& staln, const Read& rd,
                           const Read* rdo, const AlnRes* rs, const AlnRes* rso,
                           const AlnSetSumm& summ, const AlnFlags& flags,
                           const PerReadMetrics& prm, const Mapq& mapq,
                           const Scoring& sc) const {
	// Looks at this mate alone: an unaligned mate is dropped even if the other one aligned and is
	// written.
	if (rs == nullptr && noUnal_) return;
	char inps[MAPQ_INPS_SZ];
	// Makes the buffer a valid empty string, as no model writes to it and printSummaryFields reads
	// it.
	inps[0] = '\0';
	printColumns(o, staln, rd, rdo, rs, rso, summ, flags, mapq, inps);
	if (rs != nullptr) {
		// Passing true says that no optional field has been written yet; the tab after QUAL
		// already separates the first one.
		printAlignedOptFlags(o, true, rd, *rs, staln, flags, summ, prm, sc, inps);
	} else {
		printEmptyOptFlags(o, true, rd, flags, summ, prm, sc);
	}
	o.append('\n');
}

void SamConfig::append(TextBuf& o, StackedAln& staln, const Read* rd1,
                       const Read* rd2, const AlnRes* rs1, const AlnRes* rs2,
                       const AlnSetSumm& summ, const AlnFlags* flags1,
                       const AlnFlags* flags2, const PerReadMetrics& prm,
                       const Mapq& mapq, const Scoring& sc, bool report2,
                       SpliceSiteDB* ssdb) const {
	assert(rd1 != nullptr || rd2 != nullptr);
	if (rd1 != nullptr) {
		assert(flags1 != nullptr);
		// The stacked alignment and the output buffer are shared by both mates, so mate 1 must be
		// complete before mate 2 starts.
		appendMate(o, staln, *rd1, rd2, rs1, rs2, summ, *flags1, prm, mapq, sc);
		samLearnSplices(ssdb, *rd1, rs1);
	}
	// Without report2 the second mate gets no record and its junctions are not learned either.
	if (rd2 != nullptr && report2) {
		assert(flags2 != nullptr);
		// Reads and alignments swap places, so the opposite-mate arguments always describe the
		// other read; the summary is shared, and the read's mate number picks its side.
		appendMate(o, staln, *rd2, rd1, rs2, rs1, summ, *flags2, prm, mapq, sc);
		samLearnSplices(ssdb, *rd2, rs2);
	}
}
