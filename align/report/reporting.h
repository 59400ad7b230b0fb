#ifndef TOVRA_REPORTING_H_
#define TOVRA_REPORTING_H_

// The reporting policy (-k, -M, discordant and mixed modes) and the per-read
// state machine that counts alignments in four stages (concordant pairs,
// discordant pair, unpaired alignments of each mate), says when the search
// may stop, and hands back how many of each category to report.

#include <cstdint>

class ReportingParams {
public:
	ReportingParams(int64_t khits, int64_t mhits, int64_t spare, bool msample,
	                bool discord, bool mixed) {
		init(khits, mhits, spare, msample, discord, mixed);
	}

	// mhits 0 means no M limit and is stored as the largest signed value.
	void init(int64_t khits, int64_t mhits, int64_t spare, bool msample,
	          bool discord, bool mixed);

	bool mhitsSet() const;

	int64_t khits;
	int64_t mhits;
	int64_t spare;  // kept and read by nothing
	bool msample;
	bool discord;
	bool mixed;
};

class ReportingState {
public:
	enum {
		EXIT_DID_NOT_EXIT = 1,
		EXIT_SKIPPED,
		EXIT_K_REACHED,
		EXIT_M_EXCEEDED,
		EXIT_PAIR_FOUND,
		EXIT_TO_DISCORDANT,
		EXIT_NONE_FOUND,
		EXIT_SOME_FOUND
	};

	explicit ReportingState(const ReportingParams& p) : p_(p) { reset(); }

	void reset();
	void nextRead(bool paired);
	// Each returns whether the whole read is done.
	bool foundConcordant();
	bool foundUnpaired(bool mate1);
	// Closes every stage still open.
	void finish();
	void getReport(uint64_t& nconcordOut, uint64_t& ndiscordOut,
	               uint64_t& nunpair1Out, uint64_t& nunpair2Out, bool& pairMax,
	               bool& unpair1Max, bool& unpair2Max) const;
	// The mate needs no more alignments.
	bool doneWithMate(bool mate1) const;

	bool doneConcordant() const { return doneConcord_; }
	bool doneDiscordant() const { return doneDiscord_; }
	bool doneUnpaired(bool mate1) const { return mate1 ? doneUnpair1_ : doneUnpair2_; }
	bool done() const { return done_; }
	const ReportingParams& params() const { return p_; }
	uint64_t numConcordant() const { return nconcord_; }
	uint64_t numDiscordant() const { return ndiscord_; }
	uint64_t numUnpaired1() const { return nunpair1_; }
	uint64_t numUnpaired2() const { return nunpair2_; }
	int exitConcordant() const { return exitConcord_; }
	int exitDiscordant() const { return exitDiscord_; }
	int exitUnpaired(bool mate1) const { return mate1 ? exitUnpair1_ : exitUnpair2_; }

	bool repOk() const;

private:
	// Closes an open stage when its new count reaches k (or exceeds M).
	void areDone(uint64_t cnt, bool& done, int& exit) const;
	void updateDone();
	void convertUnpairedToDiscordant();

	const ReportingParams& p_;
	int readKind_;  // 1 no read, 2 pair, 4 single read
	bool paired_;
	uint64_t nconcord_;
	uint64_t ndiscord_;
	uint64_t nunpair1_;
	uint64_t nunpair2_;
	bool doneConcord_;
	bool doneDiscord_;
	bool doneUnpair_;
	bool doneUnpair1_;
	bool doneUnpair2_;
	int exitConcord_;
	int exitDiscord_;
	int exitUnpair1_;
	int exitUnpair2_;
	bool done_;
};

#endif  // TOVRA_REPORTING_H_
