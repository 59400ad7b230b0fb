/*
 * Tracks, for one read at a time, which alignment stages are still open and why each one closed,
 * then turns that into counts to report. nextRead opens the stages the policy allows,
 * foundConcordant and foundUnpaired count hits and close stages, finish closes the rest, and
 * getReport reads the exit codes. That order is required, since getReport has no case for a stage
 * that is still open.
 */
#include "reporting.h"

#include <algorithm>

#include "assert_helpers.h"
#include "limit.h"

void ReportingParams::init(int64_t khits_, int64_t mhits_, int64_t spare_,
                           bool msample_, bool discord_, bool mixed_) {
	khits = khits_;
	mhits = (mhits_ == 0) ? MAX_I64 : mhits_;
	spare = spare_;
	msample = msample_;
	discord = discord_;
	mixed = mixed_;
}

bool ReportingParams::mhitsSet() const { return mhits < MAX_I64; }

void ReportingState::reset() {
	readKind_ = 1;
	paired_ = false;
	nconcord_ = ndiscord_ = nunpair1_ = nunpair2_ = 0;
	doneConcord_ = doneDiscord_ = doneUnpair_ = doneUnpair1_ = doneUnpair2_ = false;
	exitConcord_ = exitDiscord_ = exitUnpair1_ = exitUnpair2_ = EXIT_SKIPPED;
	done_ = false;
}

void ReportingState::nextRead(bool paired) {
	paired_ = paired;
	nconcord_ = ndiscord_ = nunpair1_ = nunpair2_ = 0;
	done_ = false;
	if (paired) {
		readKind_ = 2;
		doneConcord_ = false;
		exitConcord_ = EXIT_DID_NOT_EXIT;
		doneDiscord_ = !p_.discord;
		exitDiscord_ = p_.discord ? EXIT_DID_NOT_EXIT : EXIT_SKIPPED;
		doneUnpair1_ = doneUnpair2_ = !p_.mixed;
		exitUnpair1_ = exitUnpair2_ = p_.mixed ? EXIT_DID_NOT_EXIT : EXIT_SKIPPED;
	} else {
		readKind_ = 4;
		doneConcord_ = doneDiscord_ = true;
		exitConcord_ = exitDiscord_ = EXIT_SKIPPED;
		doneUnpair1_ = false;
		exitUnpair1_ = EXIT_DID_NOT_EXIT;
		doneUnpair2_ = true;
		exitUnpair2_ = EXIT_SKIPPED;
	}
	doneUnpair_ = doneUnpair1_ && doneUnpair2_;
}

// Without an M limit a stage closes on reaching k, so k of 5 closes on the fifth hit. With a
// limit, k does not stop the search: M of 5 closes on the sixth hit, the first that proves the
// limit was passed.
void ReportingState::areDone(uint64_t cnt, bool& done, int& exit) const {
	assert(!done);
	if (!p_.mhitsSet()) {
		if (cnt >= (uint64_t)p_.khits) {
			done = true;
			exit = EXIT_K_REACHED;
		}
	} else if (cnt > (uint64_t)p_.mhits) {
		assert(p_.msample);
		done = true;
		exit = EXIT_M_EXCEEDED;
	}
}

void ReportingState::updateDone() {
	doneUnpair_ = doneUnpair1_ && doneUnpair2_;
	done_ = doneUnpair_ && doneDiscord_ && doneConcord_;
}

bool ReportingState::foundConcordant() {
	assert(paired_);
	assert_gt(readKind_, 1);
	assert(!doneConcord_);
	nconcord_++;
	areDone(nconcord_, doneConcord_, exitConcord_);
	// A single concordant pair rules out a discordant report for this read.
	doneDiscord_ = true;
	exitDiscord_ = EXIT_PAIR_FOUND;
	// When the pair stage closes by passing M, the unpaired stages stay open, so their own counts
	// can still show whether each mate also passes the limit.
	if (doneConcord_ && exitConcord_ != EXIT_M_EXCEEDED) {
		if (!doneUnpair1_) {
			doneUnpair1_ = true;
			exitUnpair1_ = EXIT_PAIR_FOUND;
		}
		if (!doneUnpair2_) {
			doneUnpair2_ = true;
			exitUnpair2_ = EXIT_PAIR_FOUND;
		}
	}
	updateDone();
	return done_;
}

bool ReportingState::foundUnpaired(bool mate1) {
	assert_gt(readKind_, 1);
	uint64_t& cnt = mate1 ? nunpair1_ : nunpair2_;
	bool& dn = mate1 ? doneUnpair1_ : doneUnpair2_;
	int& ex = mate1 ? exitUnpair1_ : exitUnpair2_;
	cnt++;
	if (!dn) {
		areDone(cnt, dn, ex);
		if (dn) updateDone();
	}
	// A discordant pair needs exactly one alignment per mate, so a second one for either mate ends
	// that chance.
	if (cnt > 1) {
		doneDiscord_ = true;
		exitDiscord_ = EXIT_NONE_FOUND;
		updateDone();
	}
	return done_;
}

void ReportingState::finish() {
	if (!doneConcord_) {
		doneConcord_ = true;
		exitConcord_ = nconcord_ > 0 ? EXIT_SOME_FOUND : EXIT_NONE_FOUND;
	}
	if (!doneUnpair1_) {
		doneUnpair1_ = true;
		exitUnpair1_ = nunpair1_ > 0 ? EXIT_SOME_FOUND : EXIT_NONE_FOUND;
	}
	if (!doneUnpair2_) {
		doneUnpair2_ = true;
		exitUnpair2_ = nunpair2_ > 0 ? EXIT_SOME_FOUND : EXIT_NONE_FOUND;
	}
	// The discordant stage has to be settled last. Converting overwrites the unpaired exit codes
	// and zeroes their counts; were the unpaired stages closed afterwards, they would replace that
	// code with EXIT_NONE_FOUND.
	if (!doneDiscord_) {
		if (nconcord_ == 0 && nunpair1_ == 1 && nunpair2_ == 1) {
			convertUnpairedToDiscordant();
		}
		doneDiscord_ = true;
		exitDiscord_ = ndiscord_ > 0 ? EXIT_SOME_FOUND : EXIT_NONE_FOUND;
	}
	done_ = doneUnpair_ = true;
	assert(!paired_ || exitConcord_ > EXIT_DID_NOT_EXIT);
	assert(!paired_ || exitDiscord_ > EXIT_DID_NOT_EXIT);
	assert(!paired_ || exitUnpair1_ > EXIT_DID_NOT_EXIT);
	assert(!paired_ || exitUnpair2_ > EXIT_DID_NOT_EXIT);
}

void ReportingState::convertUnpairedToDiscordant() {
	assert_eq((uint64_t)1, nunpair1_);
	assert_eq((uint64_t)1, nunpair2_);
	assert_eq((uint64_t)0, ndiscord_);
	exitUnpair1_ = exitUnpair2_ = EXIT_TO_DISCORDANT;
	// Zeroing the counts keeps the two alignments, now a pair, from being reported a second time
	// as unpaired.
	nunpair1_ = nunpair2_ = 0;
	ndiscord_ = 1;
}

void ReportingState::getReport(uint64_t& nconcordOut, uint64_t& ndiscordOut,
                               uint64_t& nunpair1Out, uint64_t& nunpair2Out,
                               bool& pairMax, bool& unpair1Max,
                               bool& unpair2Max) const {
	nconcordOut = ndiscordOut = nunpair1Out = nunpair2Out = 0;
	pairMax = unpair1Max = unpair2Max = false;
	const uint64_t khits = (uint64_t)p_.khits;
	const uint64_t mhits = (uint64_t)p_.mhits;
	// Categories exclude each other in the order concordant, discordant, unpaired: the first with
	// something to report returns, leaving the later counts at zero.
	if (paired_) {
		switch (exitConcord_) {
			case EXIT_K_REACHED:
				nconcordOut = khits;
				return;
			case EXIT_M_EXCEEDED:
				pairMax = true;
				if (p_.mixed) {
					unpair1Max = nunpair1_ > mhits;
					unpair2Max = nunpair2_ > mhits;
				}
				// Past the M limit one pair is reported, and pairMax tells the caller that it
				// stands for many.
				nconcordOut = 1;
				return;
			case EXIT_SOME_FOUND:
				// With k of 1 and an M limit of 5, four pairs found still give one to report.
				nconcordOut = std::min(khits, nconcord_);
				return;
			default:
				break;
		}
		if (exitDiscord_ == EXIT_SOME_FOUND) {
			ndiscordOut = 1;
			return;
		}
	}
	if ((!paired_ || p_.mixed) && nunpair1_ + nunpair2_ > 0) {
		struct Mate {
			int exit;
			uint64_t cnt;
			uint64_t& out;
			bool& max;
		} mates[2] = {{exitUnpair1_, nunpair1_, nunpair1Out, unpair1Max},
		              {exitUnpair2_, nunpair2_, nunpair2Out, unpair2Max}};
		for (Mate& m : mates) {
			if (m.exit == EXIT_K_REACHED) {
				m.out = khits;
			} else if (m.exit == EXIT_M_EXCEEDED) {
				m.out = 1;
				m.max = true;
			} else if (m.exit == EXIT_SOME_FOUND) {
				m.out = std::min(khits, m.cnt);
			}
		}
	}
}

bool ReportingState::doneWithMate(bool mate1) const {
	bool doneUnpair = mate1 ? doneUnpair1_ : doneUnpair2_;
	uint64_t nunpair = mate1 ? nunpair1_ : nunpair2_;
	if (!doneUnpair || !doneConcord_) return false;
	// While a discordant pair is still possible, a mate is finished only once it has supplied its
	// one alignment; without it the search for that mate must go on.
	return doneDiscord_ || nunpair > 0;
}

bool ReportingState::repOk() const {
	if (readKind_ == 1) return true;
	assert(p_.discord || doneDiscord_);
	assert(!paired_ || p_.mixed || (doneUnpair1_ && doneUnpair2_));
	if (p_.mhitsSet() && !paired_) {
		assert_leq(nunpair1_, (uint64_t)p_.mhits + 1);
		assert_leq(nunpair2_, (uint64_t)p_.mhits + 1);
	}
	return true;
}
