#ifndef TOVRA_SAM_H_
#define TOVRA_SAM_H_

// SAM output settings fixed for the run (program record, read group,
// reference names and lengths, name handling, strandness and one switch per
// optional field), the header lines, and the writers of a record's columns
// and optional fields.

#include <cstddef>
#include <cstdint>
#include <string>

#include "aligner_result.h"
#include "aln_flags.h"
#include "aln_set_summ.h"
#include "ds.h"
#include "mapq.h"
#include "per_read_metrics.h"
#include "read.h"
#include "scoring.h"
#include "sstring.h"
#include "stacked_aln.h"

class SpliceSiteDB;

enum {
	RNA_STRANDNESS_NONE = 0,
	RNA_STRANDNESS_F,
	RNA_STRANDNESS_R,
	RNA_STRANDNESS_FR,
	RNA_STRANDNESS_RF
};

class SamConfig {
public:
	typedef SStringExpandable<char, 1024, 2> TextBuf;

	// Room for the text a mapping-quality model writes about its inputs.
	static const size_t MAPQ_INPS_SZ = 1024;
	// Longest QNAME written when names are truncated (the SAM limit).
	static const size_t QNAME_MAX = 254;

	SamConfig(const EList<std::string>& refnames, const EList<size_t>& reflens,
	          bool truncQname, bool omitSecSeqQual, bool noUnal,
	          const std::string& pgId, const std::string& pgName,
	          const std::string& pgVersion, const std::string& commandLine,
	          const std::string& rgOptField, int rnaStrandness,
	          bool print_as, bool print_xs, bool print_xss, bool print_yn,
	          bool print_xn, bool print_cs, bool print_cq, bool print_x0,
	          bool print_x1, bool print_xm, bool print_xo, bool print_xg,
	          bool print_nm, bool print_md, bool print_yf, bool print_yi,
	          bool print_ym, bool print_yp, bool print_yt, bool print_ys,
	          bool print_zs, bool print_xr, bool print_xt, bool print_xd,
	          bool print_xu, bool print_ye, bool print_yl, bool print_yu,
	          bool print_xp, bool print_yr, bool print_zb, bool print_zr,
	          bool print_zf, bool print_zm, bool print_zi, bool print_zp,
	          bool print_zu, bool print_xs_a);

	// Header lines: @HD, @SQ per reference, @RG when rgid is set, @PG.
	// rgid is "\tID:<id>", rgs the further fields each after a tab.
	void printHeader(TextBuf& o, const std::string& rgid, const std::string& rgs,
	                 bool printHd, bool printSq, bool printPg) const;
	void printHdLine(TextBuf& o, const char* version) const;
	void printSqLines(TextBuf& o) const;
	void printPgLine(TextBuf& o) const;

	void printReadName(TextBuf& o, const TextBuf& name, bool omitSlashMate) const;
	void printRefName(TextBuf& o, const std::string& name) const;
	void printRefNameFromIndex(TextBuf& o, size_t i) const;

	bool omitUnalignedReads() const { return noUnal_; }
	bool omitSecondarySeqQual() const { return omitSecSeqQual_; }
	int rnaStrandness() const { return rna_strandness_; }
	const std::string& commandLine() const { return pgCommandLine_; }

	// Optional fields of a record with an alignment; staln is already filled
	// from res; mapqInp is what the mapping-quality model wrote (may be
	// empty).
	void printAlignedOptFlags(TextBuf& o, bool first, const Read& rd,
	                          const AlnRes& res, StackedAln& staln,
	                          const AlnFlags& flags, const AlnSetSumm& summ,
	                          const PerReadMetrics& prm, const Scoring& sc,
	                          const char* mapqInp) const;

	// Optional fields of the record of a read or mate that did not align.
	void printEmptyOptFlags(TextBuf& o, bool first, const Read& rd,
	                        const AlnFlags& flags, const AlnSetSumm& summ,
	                        const PerReadMetrics& prm, const Scoring& sc) const;

	// One SAM record of mate rd (nothing for an unaligned mate with
	// unaligned records switched off). rdo, rs, rso may be null.
	void appendMate(TextBuf& o, StackedAln& staln, const Read& rd,
	                const Read* rdo, const AlnRes* rs, const AlnRes* rso,
	                const AlnSetSumm& summ, const AlnFlags& flags,
	                const PerReadMetrics& prm, const Mapq& mapq,
	                const Scoring& sc) const;

	// The records of one read, or of mate 1 and (with report2) mate 2, each
	// spliced alignment written also taught to ssdb (when given).
	void append(TextBuf& o, StackedAln& staln, const Read* rd1, const Read* rd2,
	            const AlnRes* rs1, const AlnRes* rs2, const AlnSetSumm& summ,
	            const AlnFlags* flags1, const AlnFlags* flags2,
	            const PerReadMetrics& prm, const Mapq& mapq, const Scoring& sc,
	            bool report2, SpliceSiteDB* ssdb) const;

	// Mismatches, gap openings and total gap length of an edit list.
	static void countEdits(const EditList& ned, size_t& mms, size_t& gapOpens,
	                       size_t& gapExts);

	bool repOk() const;

private:
	// Columns QNAME to QUAL with the tab after QUAL; inps receives the
	// mapping-quality model's text.
	void printColumns(TextBuf& o, StackedAln& staln, const Read& rd,
	                  const Read* rdo, const AlnRes* rs, const AlnRes* rso,
	                  const AlnSetSumm& summ, const AlnFlags& flags,
	                  const Mapq& mapq, char* inps) const;

	// AS:i to Yn:i of an aligned record. A record that also gets XS:A
	// carries its second-best score as ZS:i (secAsZs), so no tag repeats.
	void printScoreFields(TextBuf& o, bool& first, const Read& rd,
	                      const AlnRes& res, StackedAln& staln,
	                      const AlnSetSumm& summ, const Scoring& sc,
	                      bool secAsZs, bool& wroteZs) const;
	void printMinPerfectFields(TextBuf& o, bool& first, const Read& rd,
	                           const Scoring& sc) const;
	// ZS:i (unless taken by the second-best score), YT:Z, YP:i, YM:i and
	// YF:Z.
	void printFlagFields(TextBuf& o, bool& first, const Read& rd,
	                     const AlnFlags& flags, bool zsTaken) const;
	// YI:Z, ZP:Z/Zp:Z and ZU:i/Zu:i of an aligned record.
	void printSummaryFields(TextBuf& o, bool& first, const Read& rd,
	                        const AlnFlags& flags, const AlnSetSumm& summ,
	                        const char* mapqInp) const;
	void printReadGroup(TextBuf& o, bool& first) const;
	// The strand of a record's XS:A field; false when it gets none.
	bool xsAStrand(const AlnRes& res, char& strand) const;
	void printXsA(TextBuf& o, bool& first, const AlnRes& res) const;
	void printRawRecord(TextBuf& o, const Read& rd) const;
	void printMetricsFields(TextBuf& o, bool& first, const PerReadMetrics& prm) const;

	bool truncQname_;
	bool omitSecSeqQual_;
	bool noUnal_;
	std::string pgId_;
	std::string pgName_;
	std::string pgVersion_;
	std::string pgCommandLine_;
	std::string rgOptField_;
	const EList<std::string>& refnames_;
	const EList<size_t>& reflens_;
	int rna_strandness_;

	bool print_as_;
	bool print_xs_;
	bool print_xss_;
	bool print_yn_;
	bool print_xn_;
	bool print_cs_;
	bool print_cq_;
	bool print_x0_;
	bool print_x1_;
	bool print_xm_;
	bool print_xo_;
	bool print_xg_;
	bool print_nm_;
	bool print_md_;
	bool print_yf_;
	bool print_yi_;
	bool print_ym_;
	bool print_yp_;
	bool print_yt_;
	bool print_ys_;
	bool print_zs_;
	bool print_xr_;
	bool print_xt_;
	bool print_xd_;
	bool print_xu_;
	bool print_ye_;
	bool print_yl_;
	bool print_yu_;
	bool print_xp_;
	bool print_yr_;
	bool print_zb_;
	bool print_zr_;
	bool print_zf_;
	bool print_zm_;
	bool print_zi_;
	bool print_zp_;
	bool print_zu_;
	bool print_xs_a_;
};

// Appends text with newline, carriage return and '%' written as %0A, %0D
// and %25.
void printOptFieldNewlineEscapedZ(SStringExpandable<char, 1024, 2>& o,
                                  const SStringExpandable<char, 1024, 2>& s);

#endif  // TOVRA_SAM_H_
