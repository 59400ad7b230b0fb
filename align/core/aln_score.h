#ifndef TOVRA_ALN_SCORE_H_
#define TOVRA_ALN_SCORE_H_

// The score of one alignment with its N count, gap count and splice cost.
// Higher scores are better; MIN_I64 marks an invalid score (no alignment).

#include <cstdint>

#include "assert_helpers.h"
#include "limit.h"

class AlnScore {
public:
	AlnScore() {
		reset();
		invalidate();
	}

	AlnScore(int64_t score, int64_t ns, int64_t ngaps, int64_t splicescore = 0)
	    : score_(score), ns_(ns), ngaps_(ngaps), splicescore_(splicescore) {
		assert(valid());
	}

	void reset() { score_ = ns_ = ngaps_ = splicescore_ = 0; }
	void invalidate() { score_ = MIN_I64; }
	bool valid() const { return score_ > MIN_I64; }

	int64_t score() const { return score_; }
	int64_t ns() const { return ns_; }
	int64_t ngaps() const { return ngaps_; }
	int64_t splicescore() const { return splicescore_; }

	// Ranking value: among equal scores the smaller splice cost wins.
	int64_t beast_score() const { return score_ * 1024 - splicescore_ / 100; }

	// Only score_ counts; an invalid score loses to any valid one.
	bool operator>(const AlnScore& o) const {
		if (!o.valid()) return valid();
		if (!valid()) return false;
		return score_ > o.score_;
	}

	// Two invalid scores are never equal; the counts are not compared.
	bool operator==(const AlnScore& o) const {
		return valid() && o.valid() && score_ == o.score_;
	}

	// Score of a pair; an invalid left operand gives itself.
	AlnScore operator+(const AlnScore& o) const {
		if (!valid()) return *this;
		assert(o.valid());
		AlnScore s;
		s.score_ = score_ + o.score_;
		s.ns_ = ns_ + o.ns_;
		s.ngaps_ = ngaps_ + o.ngaps_;
		s.splicescore_ = splicescore_ + o.splicescore_;
		return s;
	}

	int64_t score_;
	int64_t ns_;
	int64_t ngaps_;
	int64_t splicescore_;
};

// True when s holds an alignment.
#define VALID_AL_SCORE(s) ((s).score_ > MIN_I64)

#endif  // TOVRA_ALN_SCORE_H_
