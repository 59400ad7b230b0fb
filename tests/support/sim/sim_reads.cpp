/*
 * Simulates sequencing reads from a genome's transcripts and records exactly where each one
 * aligns. The constructor turns random expression levels into cumulative weights; run() then
 * places a read or pair in transcript offsets, and build() walks the exons, growing the bases and
 * the CIGAR side by side before orientation and errors are applied. Offsets follow ascending
 * genomic order whatever the gene's strand. Placement, inserted bases and errors share one random
 * generator, so adding, removing or reordering a draw changes the output that follows for the same
 * seed.
 */
#include "sim_reads.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "sim_random.h"

namespace rnasim {

namespace {

int baseIndex(char c) {
	switch (c) {
	case 'A': return 0;
	case 'C': return 1;
	case 'G': return 2;
	case 'T': return 3;
	default: return -1;
	}
}

// The sample's genome differs from the reference at hashed positions, so
// every read over a SNP carries the same alternative base.
class SnpSet {
public:
	SnpSet(uint64_t seed, double rate) : seed_(seed), rate_(rate) {}
	// Hashes seed, sequence and position instead of drawing from the generator, so the answer does
	// not depend on the order of reads.
	char base(const SimGenome& g, uint32_t ref, uint64_t pos) const {
		const char c = g.seqs[ref][pos];
		const int b = baseIndex(c);
		if (b < 0 || rate_ <= 0) return c;
		uint64_t z = seed_ ^ ((uint64_t)ref << 40) ^ pos;
		z += 0x9e3779b97f4a7c15ULL;
		z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
		z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
		z ^= z >> 31;
		if ((z >> 11) * (1.0 / 9007199254740992.0) >= rate_) return c;
		// The step is 1 to 3, so the result always differs from the reference: T (3) with a low
		// byte of 4 steps by 2 and gives C.
		return "ACGT"[(b + 1 + (int)(z & 0xff) % 3) % 4];
	}

private:
	uint64_t seed_;
	double rate_;
};

struct Indel {
	char op = 0;        // 'I', 'D' or 0 for none
	uint32_t len = 0;
	uint32_t readOff = 0;  // read offset (forward orientation) where it sits
};

struct Placed {
	uint32_t transcript;
	uint64_t tstart;    // transcript offset, genomic order
	Indel indel;
	bool reverse;
};

class ReadMaker {
public:
	// Keeps references to both arguments, which must outlive the object.
	ReadMaker(const SimGenome& g, const ReadParams& p)
	    : g_(g), p_(p), rng_(p.seed), snps_(p.seed * 0x2545F4914F6CDD1DULL + 17, p.snpRate) {
		// At 30 bases a 3-base indel can still sit at offsets 10 to 17, so the range in drawIndel
		// is never empty.
		if (p.readLen < 30) throw std::invalid_argument("read length below 30");
		double total = 0;
		for (const Transcript& t : g.transcripts) {
			// Exon boundaries in transcript offsets: exons [100, 200) and [300, 350) give 0, 100,
			// 150.
			std::vector<uint64_t> cum{0};
			for (const Exon& e : t.exons) cum.push_back(cum.back() + (e.end - e.start));
			cum_.push_back(cum);
			const uint64_t len = cum.back();
			double w = 0;
			// The 3 spare bases leave room for the longest deletion. Shorter transcripts keep
			// weight 0.
			if (len >= p.readLen + 3) {
				const double expr = rng_.chance(0.1) ? 0.0 : rng_.logNormal(1.0, p.expressionSigma);
				w = expr * (double)(len - p.readLen);
			}
			total += w;
			cumWeight_.push_back(total);
		}
		// pickTranscript needs a non-empty table with a positive last sum.
		if (total <= 0) throw std::invalid_argument("no transcript is long enough for the reads");
	}

	SimReads run() {
		SimReads out;
		out.mate1.reserve(p_.count);
		if (p_.paired) out.mate2.reserve(p_.count);
		for (uint64_t i = 0; i < p_.count; i++) {
			const std::string name = "r" + std::to_string(i + 1);
			if (p_.paired) {
				Placed left, right;
				placePair(left, right);
				const bool mate1Left = rng_.chance(0.5);
				out.mate1.push_back(build(name, mate1Left ? left : right));
				out.mate2.push_back(build(name, mate1Left ? right : left));
			} else {
				out.mate1.push_back(build(name, placeSingle()));
			}
		}
		return out;
	}

private:
	uint32_t pickTranscript() {
		const double x = rng_.unit() * cumWeight_.back();
		// upper_bound skips weightless transcripts, whose sum equals the one before: with sums 0,
		// 2, 5 a draw of 0 picks index 1 and a draw of 2 picks index 2.
		return (uint32_t)(std::upper_bound(cumWeight_.begin(), cumWeight_.end(), x) - cumWeight_.begin());
	}

	uint64_t tlen(uint32_t t) const { return cum_[t].back(); }

	Indel drawIndel() {
		Indel d;
		if (!rng_.chance(p_.indelRate)) return d;
		d.op = rng_.chance(0.5) ? 'I' : 'D';
		d.len = (uint32_t)rng_.range(1, 3);
		d.readOff = (uint32_t)rng_.range(10, (int64_t)p_.readLen - 10 - d.len);
		return d;
	}

	// Transcript bases the read covers: of 100 read bases, a 2-base insertion leaves 98 and a
	// 2-base deletion makes it 102.
	static uint64_t footprint(const Indel& d, uint32_t readLen) {
		if (d.op == 'I') return readLen - d.len;
		if (d.op == 'D') return readLen + d.len;
		return readLen;
	}

	// An indel closer than 5 bases to an exon boundary would make the truth
	// ambiguous against a splice; such an indel is dropped.
	void settleIndel(Placed& r) const {
		if (r.indel.op == 0) return;
		const uint64_t at = r.tstart + r.indel.readOff;
		const uint64_t lo = at >= 5 ? at - 5 : 0;
		const uint64_t hi = at + (r.indel.op == 'D' ? r.indel.len : 0) + 5;
		// The transcript's own ends are in this table too, so an indel near them is dropped as
		// well. Dropping one changes the footprint, which is why callers check the fit again.
		for (uint64_t b : cum_[r.transcript]) {
			if (b >= lo && b <= hi) {
				r.indel = Indel();
				return;
			}
		}
	}

	// A read interval [a, a + fp) that ends `over` bases past (or starts
	// `over` bases before) a junction of the transcript, if one fits.
	bool shortPieceStart(uint32_t t, uint64_t fp, uint64_t& a) {
		const std::vector<uint64_t>& cum = cum_[t];
		if (cum.size() < 3) return false;
		// Leaves out the first and last entries, which are transcript ends and not junctions.
		const uint64_t b = cum[(size_t)rng_.range(1, (int64_t)cum.size() - 2)];
		const uint64_t over = (uint64_t)rng_.range(1, 20);
		// With a junction at 500, over = 8 and a footprint of 100, the read starts at 492 or
		// starts at 408 and ends at 508.
		int64_t s = rng_.chance(0.5) ? (int64_t)b - (int64_t)over : (int64_t)(b + over) - (int64_t)fp;
		if (s < 0 || (uint64_t)s + fp > tlen(t)) return false;
		a = (uint64_t)s;
		return true;
	}

	Placed placeSingle() {
		while (true) {
			Placed r;
			r.transcript = pickTranscript();
			r.indel = drawIndel();
			r.reverse = rng_.chance(0.5);
			const uint64_t fp = footprint(r.indel, p_.readLen);
			if (fp > tlen(r.transcript)) continue;
			if (!(rng_.chance(p_.shortPieceRate) && shortPieceStart(r.transcript, fp, r.tstart))) {
				r.tstart = rng_.below(tlen(r.transcript) - fp + 1);
			}
			settleIndel(r);
			// A dropped insertion lengthens the footprint: in a transcript of 500, a read at 403
			// covering 97 bases would now end at 503, so everything is drawn again.
			if (r.tstart + footprint(r.indel, p_.readLen) > tlen(r.transcript)) continue;
			return r;
		}
	}

	// Left mate reads the fragment's start forward, right mate its end reversed.
	void placePair(Placed& left, Placed& right) {
		while (true) {
			const uint32_t t = pickTranscript();
			const uint64_t len = tlen(t);
			left = Placed{t, 0, drawIndel(), false};
			right = Placed{t, 0, drawIndel(), true};
			const uint64_t fpL = footprint(left.indel, p_.readLen), fpR = footprint(right.indel, p_.readLen);
			const uint64_t minFrag = std::max(fpL, fpR);
			if (minFrag > len) continue;
			const double f = p_.fragMean + p_.fragSd * rng_.normal();
			// The fragment must hold the longer mate and fit the transcript: a draw of 60 with
			// footprints 100 and 102 becomes 102. A negative draw is raised to 0 before the cast,
			// since converting it to unsigned is undefined.
			const uint64_t frag = std::min<uint64_t>(len, std::max<uint64_t>(minFrag, (uint64_t)std::max(0.0, f)));
			int64_t fragStart = -1;
			uint64_t a;
			if (rng_.chance(p_.shortPieceRate)) {
				if (rng_.chance(0.5)) {
					if (shortPieceStart(t, fpL, a)) fragStart = (int64_t)a;
				} else if (shortPieceStart(t, fpR, a)) {
					// Works back from the right mate's start, as that mate must end where the
					// fragment ends.
					fragStart = (int64_t)(a + fpR) - (int64_t)frag;
				}
				// A fragment that sticks out of the transcript gives up the short piece and is
				// placed uniformly below.
				if (fragStart < 0 || (uint64_t)fragStart + frag > len) fragStart = -1;
			}
			if (fragStart < 0) fragStart = (int64_t)rng_.below(len - frag + 1);
			left.tstart = (uint64_t)fragStart;
			right.tstart = (uint64_t)fragStart + frag - fpR;
			settleIndel(left);
			settleIndel(right);
			if (left.tstart + footprint(left.indel, p_.readLen) > len) continue;
			if (right.tstart + footprint(right.indel, p_.readLen) > len) continue;
			return;
		}
	}

	static void appendOp(std::vector<std::pair<char, uint32_t>>& ops, char op, uint32_t n) {
		if (!ops.empty() && ops.back().first == op) ops.back().second += n;
		else ops.emplace_back(op, n);
	}

	SimRead build(const std::string& name, const Placed& r) {
		const Transcript& t = g_.transcripts[r.transcript];
		const std::vector<uint64_t>& cum = cum_[r.transcript];
		std::vector<std::pair<char, uint32_t>> ops;
		std::string seq;
		seq.reserve(p_.readLen);
		// Finds the last exon starting at or before tstart; an offset equal to a boundary belongs
		// to the later exon.
		size_t e = (size_t)(std::upper_bound(cum.begin(), cum.end(), r.tstart) - cum.begin()) - 1;
		uint64_t tp = r.tstart;
		bool indelDone = r.indel.op == 0;
		while (seq.size() < p_.readLen) {
			if (!indelDone && seq.size() == r.indel.readOff) {
				indelDone = true;
				if (r.indel.op == 'I') {
					for (uint32_t k = 0; k < r.indel.len; k++) seq += rng_.base();
					appendOp(ops, 'I', r.indel.len);
				} else {
					// settleIndel kept the deletion away from boundaries, so tp cannot jump over
					// one; the equality test below relies on that.
					tp += r.indel.len;
					appendOp(ops, 'D', r.indel.len);
				}
				continue;
			}
			seq += snps_.base(g_, t.ref, t.exons[e].start + (tp - cum[e]));
			appendOp(ops, 'M', 1);
			tp++;
			// A read that ends exactly on a junction gets no trailing N.
			if (tp == cum[e + 1] && seq.size() < p_.readLen) {
				e++;
				appendOp(ops, 'N', (uint32_t)(t.exons[e].start - t.exons[e - 1].end));
			}
		}
		SimRead read;
		read.name = name;
		ReadTruth& tr = read.truth;
		tr.ref = t.ref;
		// Looked up again because e has moved on to the read's last exon.
		const size_t e0 = (size_t)(std::upper_bound(cum.begin(), cum.end(), r.tstart) - cum.begin()) - 1;
		tr.pos = t.exons[e0].start + (r.tstart - cum[e0]);
		tr.reverse = r.reverse;
		tr.transcript = r.transcript;
		// Insertions count towards a piece, deletions do not: 8M100N60M2I30M has pieces of 8 and
		// 92, so 8 is stored. An unspliced read stores its full length.
		uint32_t piece = 0, shortest = UINT32_MAX;
		for (const auto& op : ops) {
			tr.cigar += std::to_string(op.second) + op.first;
			if (op.first == 'N') {
				shortest = std::min(shortest, piece);
				piece = 0;
			} else if (op.first != 'D') {
				piece += op.second;
			}
		}
		tr.shortestPiece = std::min(shortest, piece);
		// Must come before addErrors, which treats index 0 as the read's 5' end. The CIGAR stays
		// in forward orientation.
		if (r.reverse) seq = reverseComplement(seq);
		addErrors(seq, read.qual);
		read.seq = seq;
		return read;
	}

	// Substitutions become likelier toward the 3' end; qualities fall along
	// the read, and a substituted base gets a low quality.
	void addErrors(std::string& seq, std::string& qual) {
		const size_t n = seq.size();
		qual.assign(n, 'I');
		for (size_t i = 0; i < n; i++) {
			const double x = n > 1 ? (double)i / (double)(n - 1) : 0.0;
			// With the default rates the middle of the read gets 0.001 + 0.011 * 0.25 = 0.00375.
			const double rate = p_.errStart + (p_.errEnd - p_.errStart) * x * x;
			int q = (int)std::lround(38.0 - 14.0 * x * x) + (int)rng_.range(-3, 2);
			if (rng_.chance(rate)) {
				char b = rng_.base();
				while (b == seq[i]) b = rng_.base();
				seq[i] = b;
				q = (int)rng_.range(2, 20);
			}
			q = std::max(2, std::min(41, q));
			qual[i] = (char)(33 + q);
		}
	}

	const SimGenome& g_;
	const ReadParams& p_;
	SimRng rng_;
	SnpSet snps_;
	// One row per transcript, in the genome's order, so a transcript index is valid here, in
	// cumWeight_ and in g_.transcripts.
	std::vector<std::vector<uint64_t>> cum_;
	std::vector<double> cumWeight_;
};

} // namespace

// The same genome and parameters give the same reads. Throws std::invalid_argument when the
// constructor rejects them.
SimReads simulateReads(const SimGenome& g, const ReadParams& p) {
	ReadMaker maker(g, p);
	return maker.run();
}

} // namespace rnasim
