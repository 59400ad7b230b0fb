/*
 * Collects the alignments found for one read or pair, then decides which to report and how to
 * count the outcome. nextRead opens a read, report files each alignment in the paired or the
 * unpaired lists, and finishRead asks st_ how many of each kind to report and takes the
 * concordant, discordant or unpaired route, in that order of preference. Chosen records pass
 * through the shared sink into lineBuf_, while the outcome goes into the caller's counters. The
 * calls must come in that order for each read; init_ is true between nextRead and the end of
 * finishRead, and the asserts check it.
 */
#include "aln_sink_wrap.h"

#include <algorithm>

#include "assert_helpers.h"
#include "limit.h"

AlnSinkWrap::AlnSinkWrap(AlnSink& sink, const ReportingParams& rp, Mapq& mapq,
                         size_t workerId)
    : sink_(sink),
      rp_(rp),
      workerId_(workerId),
      mapqModel_(mapq),
      init_(false),
      maxed1_(false),
      maxed2_(false),
      maxed_(false),
      bestPair_(MIN_I64),
      bestUnp1_(MIN_I64),
      bestUnp2_(MIN_I64),
      rd1_(nullptr),
      rd2_(nullptr),
      readId_(MAX_U64),
      st_(rp) {
	assert_geq(rp_.khits, 1);
	assert_geq(rp_.mhits, 1);
}

void AlnSinkWrap::nextRead(const Read* rd1, const Read* rd2, uint64_t readId,
                           bool /*qualitiesMatter*/) {
	assert(!init_);
	assert(rd1 != nullptr || rd2 != nullptr);
	init_ = true;
	rd1_ = rd1;
	rd2_ = rd2;
	readId_ = readId;
	maxed1_ = maxed2_ = maxed_ = false;
	// Scores can be negative, so the best values start at the lowest int64_t and the first
	// reported score replaces them.
	bestPair_ = bestUnp1_ = bestUnp2_ = MIN_I64;
	rs1_.clear();
	rs2_.clear();
	rs1u_.clear();
	rs2u_.clear();
	st_.nextRead(readIsPair());
}

bool AlnSinkWrap::report(int /*stage*/, const AlnRes* rs1, const AlnRes* rs2) {
	assert(init_);
	assert(rs1 != nullptr || rs2 != nullptr);
	assert(rs1 == nullptr || !rs1->empty());
	assert(rs2 == nullptr || !rs2->empty());
	int64_t score;
	int64_t* best;
	if (rs1 != nullptr && rs2 != nullptr) {
		assert(readIsPair());
		st_.foundConcordant();
		// Both lists grow together, so entry i of rs1_ and entry i of rs2_ are the two halves of
		// one paired alignment. linkPairs and the selection by a single index rely on this.
		rs1_.push_back(*rs1);
		rs2_.push_back(*rs2);
		score = rs1->score().score() + rs2->score().score();
		best = &bestPair_;
	} else {
		bool mate1 = rs1 != nullptr;
		// An alignment given alone is filed as unpaired even when the read is a pair; finishRead
		// may later join two such alignments into a discordant pair.
		st_.foundUnpaired(mate1);
		(mate1 ? rs1u_ : rs2u_).push_back(mate1 ? *rs1 : *rs2);
		score = (mate1 ? rs1 : rs2)->score().score();
		best = mate1 ? &bestUnp1_ : &bestUnp2_;
	}
	if (score > *best) *best = score;
	return st_.done();
}

// Ranks the alignments by score, or pairs by the sum of both mates' scores, shuffles ties and puts
// the indexes of at most num top entries into select. Entries that score below the best are
// dropped, so select may come out shorter than num. The return value is the index of the
// top-ranked entry.
size_t AlnSinkWrap::selectByScore(const EList<AlnRes>* rs1,
                                  const EList<AlnRes>* rs2, uint64_t num,
                                  EList<size_t>& select,
                                  RandomSource& rnd) const {
	assert(rs1 != nullptr);
	assert_geq(num, (uint64_t)1);
	assert_leq(num, rs1->size());
	const size_t sz = rs1->size();
	if (num > sz) num = sz;
	if (sz == 0) return 0;
	select.resize((size_t)num);
	rankBuf_.resize(sz);
	for (size_t i = 0; i < sz; i++) {
		int64_t v = rs1->get(i).score().beast_score();
		if (rs2 != nullptr) v += rs2->get(i).score().beast_score();
		rankBuf_[i] = Rank(v, i);
	}
	// Sorting is ascending, so the reversal puts the best score first. The index stored beside the
	// score still leads back to the alignment after the reordering.
	rankBuf_.sort();
	rankBuf_.reverse();
	// Shuffle each run of equal ranking values, so ties come out in random
	// order.
	size_t j = 0;
	for (size_t k = 1; k < sz; k++) {
		if (rankBuf_[k].first == rankBuf_[k - 1].first) {
			// j is the length of the current run of ties, and 0 outside a run; the first equal
			// neighbour makes it 2 because it joins two entries. For scores 9, 7, 7, 7, 4, j
			// reaches 3 at k = 3, and at k = 4 the portion starting at 4 - 3 = 1 with length 3 is
			// shuffled.
			j = (j == 0) ? 2 : j + 1;
		} else {
			if (j > 1) rankBuf_.shufflePortion(k - j, j, rnd);
			j = 0;
		}
	}
	// A run that reaches the end of the list meets no differing neighbour in the loop and is
	// shuffled here.
	if (j > 1) rankBuf_.shufflePortion(sz - j, j, rnd);
	// Copied after the shuffle, so that when num cuts through a run of ties, chance decides which
	// of them get in.
	for (size_t l = 0; l < select.size(); l++) select[l] = rankBuf_[l].second;
	// Keep only those tied with the best.
	for (size_t l = 0; l + 1 < select.size(); l++) {
		// With ranked scores 10, 10, 8 and num 3, the first difference is at l = 1, so select
		// shrinks to two entries.
		if (rankBuf_[l].first != rankBuf_[l + 1].first) {
			select.resize(l + 1);
			break;
		}
	}
	return rankBuf_[0].second;
}

size_t AlnSinkWrap::selectAlnsToReport(const EList<AlnRes>& rs, uint64_t num,
                                       EList<size_t>& select,
                                       RandomSource& rnd) const {
	assert_geq(num, (uint64_t)1);
	const size_t sz = rs.size();
	if (num > sz) num = sz;
	if (sz == 0) return 0;
	select.resize((size_t)num);
	if (sz == 1) {
		assert_eq((uint64_t)1, num);
		select[0] = 0;
		return 0;
	}
	// Takes num neighbours in list order from a random start, wrapping at the end: with sz 5, num
	// 3 and off 4 the selection is 4, 0, 1. Since num is at most sz, no index comes up twice.
	uint32_t off = rnd.nextU32() % (uint32_t)sz;
	for (size_t i = 0; i < select.size(); i++) select[i] = (off + i) % sz;
	return off;
}

bool AlnSinkWrap::prepareDiscordants() {
	// Two mates count as discordant only if each has exactly one unpaired alignment. The copies go
	// into the paired lists, so the rest of finishRead can treat them like a concordant pair; the
	// unpaired lists keep theirs.
	if (rs1u_.size() != 1 || rs2u_.size() != 1) return false;
	assert(rs1_.empty());
	assert(rs2_.empty());
	rs1_.push_back(rs1u_[0]);
	rs2_.push_back(rs2u_[0]);
	return true;
}

void AlnSinkWrap::linkPairs(const AlnFlags& flags1, const AlnFlags& flags2) {
	assert_eq(rs1_.size(), rs2_.size());
	for (size_t i = 0; i < rs1_.size(); i++) {
		// Each half gets the address of its partner inside the lists, so linking has to wait until
		// the lists are complete: growing them afterwards could move the entries.
		rs1_[i].setMateParams(ALN_RES_TYPE_MATE1, &rs2_[i], flags1);
		rs2_[i].setMateParams(ALN_RES_TYPE_MATE2, &rs1_[i], flags2);
		assert_eq(rs1_[i].isFraglenSet(), rs2_[i].isFraglenSet());
	}
}

void AlnSinkWrap::finishRead(const SeedResults* seedRes1,
                             const SeedResults* seedRes2,
                             bool searchExhausted1, bool searchExhausted2,
                             bool passN1, bool passN2, bool passScore1,
                             bool passScore2, bool passLen1, bool passLen2,
                             bool passQc1, bool passQc2, bool sortByScore,
                             RandomSource& rnd, ReportingMetrics& met,
                             const PerReadMetrics& prm, const Scoring& sc,
                             bool skipSeedSummary, bool skipAlignments) {
	assert(init_);
	// No seed-search results exist in this aligner.
	assert(seedRes1 == nullptr && seedRes2 == nullptr);
	(void)seedRes1;
	(void)seedRes2;
	lineBuf_.clear();
	// Hands the buffer to the queue on every way out, exceptions included.
	struct Closer {
		// Clears init_ on return and on exceptions alike, since nextRead asserts that the read
		// before it was closed.
		bool& init;
		~Closer() { init = false; }
	} closer{init_};
	// Declared after closer and therefore destroyed before it: the mark is done with lineBuf_ and
	// readId_ by the time init_ turns false.
	OutputQueueMark qmark(sink_.outq(), lineBuf_, readId_, workerId_);
	if (!skipSeedSummary) {
		if (rd1_ != nullptr) sink_.reportEmptySeedSummary(lineBuf_, *rd1_, readId_, workerId_, true);
		if (rd2_ != nullptr) sink_.reportEmptySeedSummary(lineBuf_, *rd2_, readId_, workerId_, true);
	}
	// Leaves before the counters are touched, so a read finished with skipAlignments does not
	// appear in met.
	if (skipAlignments) return;
	// Must come before getReport, which supplies the numbers to report from the finished state.
	st_.finish();
	uint64_t nconcord = 0, ndiscord = 0, nunpair1 = 0, nunpair2 = 0;
	bool pairMax = false, unpair1Max = false, unpair2Max = false;
	st_.getReport(nconcord, ndiscord, nunpair1, nunpair2, pairMax, unpair1Max,
	              unpair2Max);
	assert_leq(nconcord, rs1_.size());
	assert_leq(nunpair1, rs1u_.size());
	assert_leq(nunpair2, rs2u_.size());
	met.reads++;
	if (readIsPair()) {
		met.paired++;
	} else {
		met.unpaired++;
	}
	// The order of these four entries is the order in which the flags constructors and init calls
	// below take them.
	const bool pass1[4] = {passN1, passScore1, passLen1, passQc1};
	const bool pass2[4] = {passN2, passScore2, passLen2, passQc2};
	const bool canMax = rp_.mhitsSet();
	SeedAlSumm ssm1, ssm2;
	if (nconcord > 0 || ndiscord > 0) {
		const bool concord = nconcord > 0;
		if (!concord) {
			// Has to run before the summary, linkPairs and the selection, which all read rs1_ and
			// rs2_; without a concordant pair those are empty until now.
			bool ok = prepareDiscordants();
			assert(ok);
			(void)ok;
		}
		AlnSetSumm summ(rd1_, rd2_, &rs1_, &rs2_, &rs1u_, &rs2u_,
		                searchExhausted1, searchExhausted2, -1, -1);
		AlnFlags flags1(concord ? ALN_FLAG_PAIR_CONCORD_MATE1 : ALN_FLAG_PAIR_DISCORD_MATE1,
		                canMax, concord ? unpair1Max : false, pairMax, pass1[0],
		                pass1[1], pass1[2], pass1[3], rp_.mixed, true, true);
		AlnFlags flags2(concord ? ALN_FLAG_PAIR_CONCORD_MATE2 : ALN_FLAG_PAIR_DISCORD_MATE2,
		                canMax, concord ? unpair2Max : false, pairMax, pass2[0],
		                pass2[1], pass2[2], pass2[3], rp_.mixed, true, true);
		uint64_t n = concord ? nconcord : ndiscord;
		// Comes before reportHits so that the alignments already carry their mate details when the
		// records are written.
		linkPairs(flags1, flags2);
		if (sortByScore) {
			selectByScore(&rs1_, &rs2_, n, select1_, rnd);
		} else {
			selectAlnsToReport(rs1_, n, select1_, rnd);
		}
		assert(!select1_.empty());
		sink_.reportHits(lineBuf_, stackedAln_, workerId_, rd1_, rd2_, readId_,
		                 select1_, nullptr, &rs1_, &rs2_, pairMax, summ, ssm1,
		                 ssm2, &flags1, &flags2, prm, mapqModel_, sc, true);
		if (concord) {
			if (pairMax) {
				met.conRep++;
			} else {
				met.conUni++;
				// Judged by the number of pairs found, not the number reported: with three pairs
				// found and one reported, the read goes to conUni2.
				if (rs1_.size() == 1) {
					met.conUni1++;
				} else {
					met.conUni2++;
				}
			}
		} else {
			// A discordant pair is also a concordant failure; the printed summary subtracts
			// discord from conFail to get the remaining pairs.
			met.conFail++;
			met.discord++;
		}
		return;
	}
	finishUnpaired(searchExhausted1, searchExhausted2, pass1, pass2,
	               sortByScore, rnd, met, prm, sc, nunpair1, nunpair2, pairMax,
	               unpair1Max, unpair2Max);
}

// Handles reads with neither a concordant nor a discordant result. Mates are counted and selected
// independently, then aligned mates are written through reportHits and the others through the
// unaligned lambda, so each mate present ends up with at least one record.
void AlnSinkWrap::finishUnpaired(bool searchExhausted1, bool searchExhausted2,
                                 const bool (&pass1)[4], const bool (&pass2)[4],
                                 bool sortByScore, RandomSource& rnd,
                                 ReportingMetrics& met,
                                 const PerReadMetrics& prm, const Scoring& sc,
                                 uint64_t nunpair1, uint64_t nunpair2,
                                 bool pairMax, bool unpair1Max,
                                 bool unpair2Max) {
	const bool pair = readIsPair();
	if (pair) met.conFail++;
	struct MateCount {
		const Read* rd;
		uint64_t out;
		bool max;
		size_t listLen;
	} mates[2] = {{rd1_, nunpair1, unpair1Max, rs1u_.size()},
	              {rd2_, nunpair2, unpair2Max, rs2u_.size()}};
	for (const MateCount& m : mates) {
		if (m.rd == nullptr) continue;
		// A mate lands in one of three groups: reported within the limit, reported but over it, or
		// not aligned. The first is split again by the number of alignments found, so a mate with
		// 4 found and 1 reported counts in the Uni2 group.
		if (m.out > 0 && !m.max) {
			(pair ? met.conFailUni : met.unpUni)++;
			if (m.listLen == 1) {
				(pair ? met.conFailUni1 : met.unpUni1)++;
			} else {
				(pair ? met.conFailUni2 : met.unpUni2)++;
			}
		} else if (m.out > 0) {
			(pair ? met.conFailRep : met.unpRep)++;
		} else {
			(pair ? met.conFailFail : met.unpFail)++;
		}
	}
	// These two values steer the rest: whether a mate has a selection, what its flags say about
	// the opposite mate, and which reportHits call is made.
	const bool rep1 = rd1_ != nullptr && nunpair1 > 0;
	const bool rep2 = rd2_ != nullptr && nunpair2 > 0;
	const bool canMax = rp_.mhitsSet();
	const int type1 = pair ? ALN_FLAG_PAIR_UNPAIRED_MATE1 : ALN_FLAG_PAIR_UNPAIRED;
	const int type2 = ALN_FLAG_PAIR_UNPAIRED_MATE2;
	SeedAlSumm ssm1, ssm2;
	AlnSetSumm summ1, summ2;
	AlnFlags flags1, flags2;
	if (rep1) {
		summ1.init(rd1_, nullptr, nullptr, nullptr, &rs1u_, nullptr,
		           searchExhausted1, searchExhausted2, -1, -1);
		if (sortByScore) {
			selectByScore(&rs1u_, nullptr, nunpair1, select1_, rnd);
		} else {
			selectAlnsToReport(rs1u_, nunpair1, select1_, rnd);
		}
	}
	if (rep2) {
		summ2.init(nullptr, rd2_, nullptr, nullptr, nullptr, &rs2u_,
		           searchExhausted1, searchExhausted2, -1, -1);
		if (sortByScore) {
			selectByScore(&rs2u_, nullptr, nunpair2, select2_, rnd);
		} else {
			selectAlnsToReport(rs2u_, nunpair2, select2_, rnd);
		}
	}
	if (rep1) {
		flags1.init(type1, canMax, unpair1Max, pairMax, pass1[0], pass1[1],
		            pass1[2], pass1[3], rp_.mixed, true, rep2);
		// Set on the whole list, not just the selected entries, and before reportHits reads them.
		for (size_t i = 0; i < rs1u_.size(); i++) {
			rs1u_[i].setMateParams(ALN_RES_TYPE_UNPAIRED_MATE1, nullptr, flags1);
		}
	}
	if (rep2) {
		flags2.init(type2, canMax, unpair2Max, pairMax, pass2[0], pass2[1],
		            pass2[2], pass2[3], rp_.mixed, true, rep1);
		for (size_t i = 0; i < rs2u_.size(); i++) {
			rs2u_[i].setMateParams(ALN_RES_TYPE_UNPAIRED_MATE2, nullptr, flags2);
		}
	}
	// Where the opposite mate's first reported alignment lies, for the
	// unaligned mate's record.
	int64_t orefid = -1, orefoff = -1;
	const AlnRes* oppAln = nullptr;
	if (rep1) {
		// When both mates aligned, this one call covers both, with select2_ holding mate 2's own
		// choice; the branch below is for mate 2 aligned alone.
		sink_.reportHits(lineBuf_, stackedAln_, workerId_, rd1_,
		                 rep2 ? rd2_ : nullptr, readId_, select1_,
		                 rep2 ? &select2_ : nullptr, &rs1u_,
		                 rep2 ? &rs2u_ : nullptr, unpair1Max, summ1, ssm1, ssm2,
		                 &flags1, rep2 ? &flags2 : nullptr, prm, mapqModel_, sc,
		                 true);
		oppAln = &rs1u_[select1_[0]];
		orefid = oppAln->refid();
		orefoff = oppAln->refoff();
	} else if (rep2) {
		// Mate 2 takes the first position here, with its list, selection and flags, because
		// reportHits reads its indexes from the first selection when there is no second.
		sink_.reportHits(lineBuf_, stackedAln_, workerId_, rd2_, nullptr,
		                 readId_, select2_, nullptr, &rs2u_, nullptr, unpair2Max,
		                 summ2, ssm1, ssm2, &flags2, nullptr, prm, mapqModel_, sc,
		                 true);
		oppAln = &rs2u_[select2_[0]];
		orefid = oppAln->refid();
		orefoff = oppAln->refoff();
	}
	// A mate without a reported alignment gets an unaligned record, placed
	// at the opposite mate's first reported alignment when there is one.
	auto unaligned = [&](const Read* rd, int type, const bool (&pass)[4],
	                     bool oppReported) {
		// The summary keeps the mate in its own position, 1 or 2, and takes the opposite mate's
		// reference id and offset, or -1 for both when that mate has no reported alignment.
		AlnSetSumm summ(rd == rd1_ ? rd : nullptr, rd == rd1_ ? nullptr : rd,
		                nullptr, nullptr, nullptr, nullptr, searchExhausted1,
		                searchExhausted2, oppReported ? orefid : -1,
		                oppReported ? orefoff : -1);
		AlnFlags flags(type, canMax, false, false, pass[0], pass[1], pass[2],
		               pass[3], rp_.mixed, true, oppReported);
		// The mate goes in as rd1 with a null rd2 whichever mate it is, as reportUnaligned
		// requires when it is given oppAln.
		sink_.reportUnaligned(lineBuf_, stackedAln_, workerId_, rd, nullptr,
		                      readId_, summ, ssm1, ssm2, &flags, nullptr, prm,
		                      mapqModel_, sc, true, true, oppReported ? oppAln : nullptr);
	};
	// If mate 1 has no reported alignment but mate 2 has, orefid, orefoff and oppAln were set by
	// mate 2's branch above, and the reverse holds for the next line. If neither aligned, both
	// calls pass false and no position is borrowed.
	if (rd1_ != nullptr && nunpair1 == 0) unaligned(rd1_, type1, pass1, nunpair2 > 0);
	if (rd2_ != nullptr && nunpair2 == 0) unaligned(rd2_, type2, pass2, nunpair1 > 0);
}
