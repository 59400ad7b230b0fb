#ifndef TOVRA_MAPQ_H_
#define TOVRA_MAPQ_H_

// Mapping-quality models: how sure the aligner is that a read comes from
// where it is reported, from the best and second-best scores against the
// perfect and minimum scores. One model per worker, chosen by version.

#include <cstdint>

#include "aln_flags.h"
#include "aln_set_summ.h"
#include "scoring.h"
#include "simple_func.h"

class Mapq {
public:
	virtual ~Mapq() {}

	// MAPQ (0-255) of one record; inps is a caller's buffer that no model
	// writes.
	virtual int64_t mapq(const AlnSetSumm& summ, const AlnFlags& flags,
	                     bool mate1, size_t rdlen, size_t ordlen,
	                     char* inps) const = 0;
};

// The two things every model keeps: the minimum-score function and the
// run's scoring scheme.
class ScoreRangeMapq : public Mapq {
protected:
	ScoreRangeMapq(const SimpleFunc& scoreMin, const Scoring& sc)
	    : scoreMin_(scoreMin), sc_(sc) {}

	SimpleFunc scoreMin_;
	const Scoring& sc_;
};

// Version 1: sixths of the score range.
class ZorlenMapq : public ScoreRangeMapq {
public:
	ZorlenMapq(const SimpleFunc& scoreMin, const Scoring& sc)
	    : ScoreRangeMapq(scoreMin, sc) {}
	int64_t mapq(const AlnSetSumm& summ, const AlnFlags& flags, bool mate1,
	             size_t rdlen, size_t ordlen, char* inps) const override;
};

// Version 2 (default): thresholds on the best score and on its distance to
// the second best.
class ZorlenMapq2 : public ScoreRangeMapq {
public:
	ZorlenMapq2(const SimpleFunc& scoreMin, const Scoring& sc)
	    : ScoreRangeMapq(scoreMin, sc) {}
	int64_t mapq(const AlnSetSumm& summ, const AlnFlags& flags, bool mate1,
	             size_t rdlen, size_t ordlen, char* inps) const override;
};

// Version 3: lookup tables over 11 bins.
class ZorlenMapq3 : public ScoreRangeMapq {
public:
	ZorlenMapq3(const SimpleFunc& scoreMin, const Scoring& sc)
	    : ScoreRangeMapq(scoreMin, sc) {}
	int64_t mapq(const AlnSetSumm& summ, const AlnFlags& flags, bool mate1,
	             size_t rdlen, size_t ordlen, char* inps) const override;

	static const int64_t unp_nosec_perf;
	static const int64_t pair_nosec_perf;
	static const int64_t unp_nosec[11];
	static const int64_t unp_sec_perf[11];
	static const int64_t unp_sec[11][11];
};

// 3 gives ZorlenMapq3, 2 ZorlenMapq2, anything else ZorlenMapq; the caller
// owns the model.
Mapq* new_mapq(int version, const SimpleFunc& scoreMin, const Scoring& sc);

#endif  // TOVRA_MAPQ_H_
