/*
 * Hands out reads and read pairs from a list of inputs to several threads, giving them ids that
 * run on from one input to the next. A per-thread wrapper clears its buffers and asks the shared
 * paired source, which reads from the current input and moves to the next when that one is done.
 * The shared position cur_ and the id offsets idBase_ change only under lock_, while each thread
 * works on its own copy of the position. An error in one thread ends the input for the others
 * until reset.
 */
#include "pat.h"

#include <iostream>

#include "mem_tally.h"

// Mixes bases, qualities and name into the seed by XOR, so the same read and seed give the same
// result whatever thread handles it or whenever it is read.
uint32_t genRandSeed(const ReadDna& bases, const ReadStr& quals, const ReadStr& name, uint32_t seed) {
	uint32_t s = (seed + 101u) * 59u * 61u * 67u * 71u * 73u * 79u * 83u;
	size_t len = bases.length();
	for (size_t i = 0; i < len; i++) {
		// Sixteen bases of two bits fill the word, then the shift starts over: base 17 is shifted
		// by 2, like base 1. An N (code 4) reaches into the bits of the next base.
		s ^= (uint32_t)bases.get(i) << ((i & 15) * 2);
	}
	size_t qlen = len < quals.length() ? len : quals.length();
	for (size_t i = 0; i < qlen; i++) {
		// The cast through signed char gives the same value on platforms where plain char is
		// unsigned.
		s ^= (uint32_t)(int32_t)(signed char)quals[i] << ((i & 3) * 8);
	}
	// Stops at the first slash, so names ending in /1 and /2 contribute the same bits for both
	// mates.
	for (size_t j = 0; j < name.length() && name[j] != '/'; j++) {
		s ^= (uint32_t)(int32_t)(signed char)name[j] << ((j & 3) * 8);
	}
	return s;
}

PatternSource::PatternSource(const PatternParams& p)
    : seed_(p.seed),
      readCnt_(0),
      numWrappers_(0),
      doLocking_(true),
      useSpinlock_(p.useSpinlock),
      trim5_(p.trim5 > 0 ? p.trim5 : 0),
      trim3_(p.trim3 > 0 ? p.trim3 : 0) {}

bool PatternSource::nextReadPair(Read& ra, Read& rb, uint64_t& rdid, uint64_t& endid,
                                 bool& success, bool& done, bool& paired, bool fixName) {
	(void)fixName;
	// The flags are cleared first, so an implementation need only set those that apply.
	success = done = paired = false;
	nextReadPairImpl(ra, rb, rdid, endid, success, done, paired);
	if (success) {
		finishRead(ra);
		if (!rb.empty()) finishRead(rb);
	}
	return success;
}

bool PatternSource::nextRead(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) {
	nextReadImpl(r, rdid, endid, success, done);
	if (success) finishRead(r);
	return success;
}

void PatternSource::addWrapper() {
	ThreadSafe g(&lock_, true);
	numWrappers_++;
}

bool PairedPatternSource::nextReadPair(Read& ra, Read& rb, uint64_t& rdid, uint64_t& endid,
                                       bool& success, bool& done, bool& paired, bool fixName) {
	// Set by a thread that met an error. Callers then see an ordinary end of input, and the
	// exception reaches only the thread that hit it.
	if (failed_.load()) {
		success = false;
		done = true;
		return false;
	}
	try {
		return nextReadPairImpl(ra, rb, rdid, endid, success, done, paired, fixName);
	} catch (...) {
		// Other threads must not go on parsing from where the error left the
		// input; they see the end instead.
		failed_.store(true);
		throw;
	}
}

// Takes a consistent snapshot of the position and its id offset. Past the last source the offset
// is 0 and the caller's loop does not run.
void PairedPatternSource::current(size_t& c, uint64_t& base, size_t nsrc) {
	ThreadSafe g(&lock_, true);
	c = cur_;
	base = c < nsrc ? idBase_[c] : 0;
}

// Call with lock_ held. c is the source the caller found exhausted. The first thread to report it
// moves cur_ on; later ones find cur_ already changed and just take over the new position, so no
// source is skipped. If source 0 gave 100 records, idBase_[1] is 100 and id 5 of source 1 becomes
// 105.
void PairedPatternSource::advance(size_t& c, uint64_t& base, uint64_t count, size_t nsrc) {
	if (cur_ == c) {
		idBase_[c + 1] = idBase_[c] + count;
		cur_ = c + 1;
	}
	c = cur_;
	base = c < nsrc ? idBase_[c] : 0;
}

PairedSoloPatternSource::PairedSoloPatternSource(EList<PatternSource*>* src, const PatternParams& p)
    : PairedPatternSource(p), src_(src) {
	// One entry more than there are sources, because advance also writes the offset after the last
	// one.
	idBase_.resize(src_->size() + 1);
	idBase_[0] = 0;
}

// The list and the sources in it belong to this object.
PairedSoloPatternSource::~PairedSoloPatternSource() {
	for (size_t i = 0; i < src_->size(); i++) delete (*src_)[i];
	delete src_;
}

void PairedSoloPatternSource::addWrapper() {
	for (size_t i = 0; i < src_->size(); i++) (*src_)[i]->addWrapper();
}

// idBase_ needs no clearing: entry 0 stays 0, and advance rewrites each later entry before it is
// used.
void PairedSoloPatternSource::reset() {
	for (size_t i = 0; i < src_->size(); i++) (*src_)[i]->reset();
	ThreadSafe g(&lock_, true);
	cur_ = 0;
	failed_.store(false);
}

bool PairedSoloPatternSource::nextReadPairImpl(Read& ra, Read& rb, uint64_t& rdid, uint64_t& endid,
                                               bool& success, bool& done, bool& paired, bool fixName) {
	size_t n = src_->size();
	size_t c;
	uint64_t base;
	current(c, base, n);
	success = false;
	while (c < n) {
		PatternSource* src = (*src_)[c];
		// A source may report neither a read nor its end, in which case it is asked again.
		do {
			src->nextReadPair(ra, rb, rdid, endid, success, done, paired, fixName);
		} while (!success && !done);
		if (success) {
			if (fixName && !rb.empty()) {
				ra.fixMateName(1);
				rb.fixMateName(2);
			}
			// The source numbers its own reads; adding base makes the id run across all sources.
			rdid += base;
			endid = rdid;
			ra.rdid = rdid;
			if (!rb.empty()) rb.rdid = rdid;
			ra.mate = 1;
			rb.mate = 2;
			return true;
		}
		// Only the switch is made under lock_; the reading above runs without it, so several
		// threads can find the same source finished.
		ThreadSafe g(&lock_, true);
		advance(c, base, src->recordsRead(), n);
	}
	done = true;
	return false;
}

// All records go into the first count, and the second stays 0.
std::pair<uint64_t, uint64_t> PairedSoloPatternSource::readCnt() const {
	uint64_t n = 0;
	for (size_t i = 0; i < src_->size(); i++) n += (*src_)[i]->recordsRead();
	return std::make_pair(n, (uint64_t)0);
}

PairedDualPatternSource::PairedDualPatternSource(EList<PatternSource*>* srca, EList<PatternSource*>* srcb,
                                                 const PatternParams& p)
    : PairedPatternSource(p), srca_(srca), srcb_(srcb) {
	// The lists run in parallel: entry i of srcb holds the mates of entry i of srca, or null when
	// that input is unpaired.
	assert_eq(srca_->size(), srcb_->size());
	idBase_.resize(srca_->size() + 1);
	idBase_[0] = 0;
}

PairedDualPatternSource::~PairedDualPatternSource() {
	for (size_t i = 0; i < srca_->size(); i++) delete (*srca_)[i];
	for (size_t i = 0; i < srcb_->size(); i++) delete (*srcb_)[i];
	delete srca_;
	delete srcb_;
}

void PairedDualPatternSource::addWrapper() {
	for (size_t i = 0; i < srca_->size(); i++) {
		(*srca_)[i]->addWrapper();
		if ((*srcb_)[i] != nullptr) (*srcb_)[i]->addWrapper();
	}
}

void PairedDualPatternSource::reset() {
	for (size_t i = 0; i < srca_->size(); i++) {
		(*srca_)[i]->reset();
		if ((*srcb_)[i] != nullptr) (*srcb_)[i]->reset();
	}
	ThreadSafe g(&lock_, true);
	cur_ = 0;
	failed_.store(false);
}

// Inputs without a mate source are read without lock_, while paired inputs hold it for the whole
// step. The position may have moved on while a thread waited for the lock; it then finds both
// inputs at their end, and advance gives it the current position.
bool PairedDualPatternSource::nextReadPairImpl(Read& ra, Read& rb, uint64_t& rdid, uint64_t& endid,
                                               bool& success, bool& done, bool& paired, bool fixName) {
	size_t n = srca_->size();
	size_t c;
	uint64_t base;
	current(c, base, n);
	success = false;
	done = true;
	while (c < n) {
		PatternSource* a = (*srca_)[c];
		PatternSource* b = (*srcb_)[c];
		if (b == nullptr) {
			paired = false;
			do {
				a->nextRead(ra, rdid, endid, success, done);
			} while (!success && !done);
			if (success) {
				rdid += base;
				endid = rdid;
				ra.rdid = rdid;
				// Mate 0 marks an unpaired read. rb is not touched here, so the caller must have
				// emptied it.
				ra.mate = 0;
				return true;
			}
			ThreadSafe g(&lock_, true);
			advance(c, base, a->recordsRead(), n);
			continue;
		}
		paired = true;
		// Both mates are read under the pair lock, so they come from the
		// same position of the two inputs.
		ThreadSafe g(&lock_, true);
		bool sa = false, da = false, sb = false, db = false;
		uint64_t ida = 0, eida = 0, idb = 0, eidb = 0;
		do {
			a->nextRead(ra, ida, eida, sa, da);
		} while (!sa && !da);
		do {
			b->nextRead(rb, idb, eidb, sb, db);
		} while (!sb && !db);
		// One input ended before the other. The exception passes through
		// PairedPatternSource::nextReadPair, which ends the input for all threads.
		if (!sa && sb) {
			std::cerr << "Error, fewer reads in file specified with -1 than in file specified with -2" << std::endl;
			throw 1;
		}
		if (sa && !sb) {
			std::cerr << "Error, fewer reads in file specified with -2 than in file specified with -1" << std::endl;
			throw 1;
		}
		if (sa && sb) {
			// Both inputs must number their reads in step, since the pair takes its id from the
			// first mate.
			assert_eq(ida, idb);
			if (fixName) {
				ra.fixMateName(1);
				rb.fixMateName(2);
			}
			rdid = endid = ida + base;
			success = true;
			done = false;
			ra.rdid = rdid;
			if (!rb.empty()) rb.rdid = rdid;
			ra.mate = 1;
			rb.mate = 2;
			return true;
		}
		// Both inputs ended together, so the count of the first serves as the number of pairs.
		advance(c, base, a->recordsRead(), n);
	}
	success = false;
	done = true;
	return false;
}

// Splits the count into unpaired records and pairs; a pair counts once, through its first mate's
// input.
std::pair<uint64_t, uint64_t> PairedDualPatternSource::readCnt() const {
	uint64_t single = 0, paired = 0;
	for (size_t i = 0; i < srca_->size(); i++) {
		if ((*srcb_)[i] == nullptr) {
			single += (*srca_)[i]->recordsRead();
		} else {
			paired += (*srca_)[i]->recordsRead();
		}
	}
	return std::make_pair(single, paired);
}

bool WrappedPatternSourcePerThread::nextReadPair(bool& success, bool& done, bool& paired, bool fixName) {
	PatternSourcePerThread::nextReadPair(success, done, paired, fixName);
	// Emptied before each read, because an unpaired read fills only the first buffer and an empty
	// second one is how later code tells.
	bufa_.reset();
	bufb_.reset();
	return patsrc_.nextReadPair(bufa_, bufb_, rdid_, endid_, success, done, paired, fixName);
}

// Deletes the sources as well as the list, so the caller's pointer must not be used afterwards.
void PatternSourcePerThreadFactory::destroy(EList<PatternSourcePerThread*>* patsrcs) const {
	assert(patsrcs != nullptr);
	for (size_t i = 0; i < patsrcs->size(); i++) {
		if ((*patsrcs)[i] != nullptr) {
			delete (*patsrcs)[i];
			(*patsrcs)[i] = nullptr;
		}
	}
	delete patsrcs;
}

// The caller owns the result and gives it back through destroy. All n wrappers draw on the same
// patsrc_, so together they share out one stream of reads.
EList<PatternSourcePerThread*>* WrappedPatternSourcePerThreadFactory::create(uint32_t n) const {
	EList<PatternSourcePerThread*>* v = new EList<PatternSourcePerThread*>();
	for (uint32_t i = 0; i < n; i++) v->push_back(new WrappedPatternSourcePerThread(patsrc_));
	return v;
}
