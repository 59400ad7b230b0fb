#include "sim_genome.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <utility>

#include "sim_random.h"

namespace rnasim {

uint64_t Transcript::length() const {
	uint64_t n = 0;
	for (const Exon& e : exons) n += e.end - e.start;
	return n;
}

bool Intron::operator<(const Intron& o) const {
	if (ref != o.ref) return ref < o.ref;
	if (start != o.start) return start < o.start;
	if (end != o.end) return end < o.end;
	return minus < o.minus;
}

bool Intron::operator==(const Intron& o) const {
	return ref == o.ref && start == o.start && end == o.end && minus == o.minus;
}

uint64_t SimGenome::totalBases() const {
	uint64_t n = 0;
	for (const std::string& s : seqs) n += s.size();
	return n;
}

std::vector<Intron> SimGenome::introns() const {
	std::vector<Intron> out;
	for (const Transcript& t : transcripts) {
		for (size_t i = 1; i < t.exons.size(); i++) {
			out.push_back(Intron{t.ref, t.exons[i - 1].end, t.exons[i].start, t.minus});
		}
	}
	std::sort(out.begin(), out.end());
	out.erase(std::unique(out.begin(), out.end()), out.end());
	return out;
}

std::string SimGenome::splicedForward(const Transcript& t) const {
	std::string s;
	s.reserve(t.length());
	for (const Exon& e : t.exons) s.append(seqs[t.ref], e.start, e.end - e.start);
	return s;
}

static char complement(char c) {
	switch (c) {
	case 'A': return 'T';
	case 'C': return 'G';
	case 'G': return 'C';
	case 'T': return 'A';
	default: return 'N';
	}
}

std::string reverseComplement(const std::string& s) {
	std::string r(s.rbegin(), s.rend());
	for (char& c : r) c = complement(c);
	return r;
}

namespace {

uint64_t clampU(double v, uint64_t lo, uint64_t hi) {
	if (v < (double)lo) return lo;
	if (v > (double)hi) return hi;
	return (uint64_t)v;
}

std::string randomBases(SimRng& rng, uint64_t n) {
	std::string s(n, 'A');
	for (char& c : s) c = rng.base();
	return s;
}

void mutate(SimRng& rng, std::string& s, double rate) {
	for (char& c : s) {
		if (c != 'N' && rng.chance(rate)) {
			char b = rng.base();
			while (b == c) b = rng.base();
			c = b;
		}
	}
}

// Interspersed repeat families (short and long), tandem repeats and unique
// sequence, in roughly the proportions of a mammalian chromosome arm.
struct Background {
	std::vector<std::string> families;

	explicit Background(SimRng& rng) {
		for (int i = 0; i < 12; i++) families.push_back(randomBases(rng, (uint64_t)rng.range(280, 320)));
		for (int i = 0; i < 16; i++) families.push_back(randomBases(rng, (uint64_t)rng.range(1000, 6500)));
	}

	std::string make(SimRng& rng, uint64_t n) const {
		std::string out;
		out.reserve(n + 8000);
		while (out.size() < n) {
			const double r = rng.unit();
			if (r < 0.38) {
				// A copy of a repeat family, often truncated, diverged 1-15%.
				const std::string& f = families[rng.below(families.size())];
				const uint64_t from = rng.chance(0.5) ? rng.below(f.size() / 2) : 0;
				std::string piece = f.substr(from);
				mutate(rng, piece, 0.01 + 0.14 * rng.unit());
				if (rng.chance(0.5)) piece = reverseComplement(piece);
				out += piece;
			} else if (r < 0.42) {
				// Micro- and minisatellites.
				const uint64_t unit = rng.chance(0.7) ? (uint64_t)rng.range(1, 6) : (uint64_t)rng.range(10, 60);
				const std::string u = randomBases(rng, unit);
				const uint64_t copies = (uint64_t)rng.range(5, unit < 10 ? 60 : 20);
				std::string piece;
				for (uint64_t k = 0; k < copies; k++) piece += u;
				mutate(rng, piece, 0.02);
				out += piece;
			} else {
				out += randomBases(rng, (uint64_t)rng.range(200, 3000));
			}
		}
		out.resize(n);
		return out;
	}
};

struct GeneModel {
	std::vector<uint64_t> exonLens;
	std::vector<uint64_t> intronLens;
	uint64_t span() const {
		uint64_t s = 0;
		for (uint64_t e : exonLens) s += e;
		for (uint64_t i : intronLens) s += i;
		return s;
	}
};

GeneModel drawGene(SimRng& rng, uint64_t maxIntron) {
	GeneModel g;
	int nExons = 1;
	if (!rng.chance(0.08)) nExons = (int)std::min<uint64_t>(20, 2 + clampU(rng.logNormal(5.0, 0.7), 0, 18));
	for (int i = 0; i < nExons; i++) {
		const bool terminal = (i == 0 || i == nExons - 1);
		uint64_t len;
		if (terminal) {
			len = clampU(rng.logNormal(220, 0.6), 40, 3000);
		} else if (rng.chance(0.1)) {
			len = (uint64_t)rng.range(10, 30);
		} else {
			len = clampU(rng.logNormal(130, 0.45), 31, 1000);
		}
		g.exonLens.push_back(len);
	}
	for (int i = 1; i < nExons; i++) {
		uint64_t len;
		const double r = rng.unit();
		if (r < 0.04) {
			len = (uint64_t)rng.range(50, 90);
		} else if (r < 0.05 && maxIntron >= 50000) {
			len = (uint64_t)rng.range(50000, (int64_t)maxIntron);
		} else {
			len = clampU(rng.logNormal(1200, 1.3), 50, maxIntron);
		}
		g.intronLens.push_back(len);
	}
	return g;
}

bool sameExons(const std::vector<Exon>& a, const std::vector<Exon>& b) {
	if (a.size() != b.size()) return false;
	for (size_t i = 0; i < a.size(); i++) {
		if (a[i].start != b[i].start || a[i].end != b[i].end) return false;
	}
	return true;
}

// Alternative isoforms of a gene: exon skipping, alternative donor or acceptor.
std::vector<std::vector<Exon>> isoforms(SimRng& rng, const std::vector<Exon>& base) {
	std::vector<std::vector<Exon>> out{base};
	if (base.size() < 2) return out;
	const int extra = rng.chance(0.4) ? (rng.chance(0.4) ? 2 : 1) : 0;
	for (int k = 0; k < extra; k++) {
		std::vector<Exon> iso = base;
		const double r = rng.unit();
		if (r < 0.5 && iso.size() >= 3) {
			iso.erase(iso.begin() + (std::ptrdiff_t)rng.range(1, (int64_t)iso.size() - 2));
		} else {
			// Move one boundary of an intron by 4..40 bases, keeping the exon at
			// 10 bases or more and the intron at 50 or more.
			const size_t i = (size_t)rng.range(1, (int64_t)iso.size() - 1);
			const int64_t shift = rng.range(4, 40) * (rng.chance(0.5) ? 1 : -1);
			const bool donor = rng.chance(0.5);
			Exon& e = donor ? iso[i - 1] : iso[i];
			int64_t nStart = (int64_t)e.start, nEnd = (int64_t)e.end;
			if (donor) nEnd += shift; else nStart += shift;
			const int64_t intron = donor ? (int64_t)iso[i].start - nEnd : nStart - (int64_t)iso[i - 1].end;
			if (nEnd - nStart < 10 || intron < 50) continue;
			// Sites of different isoforms stay 4 bases apart so their motifs do not overlap.
			const uint64_t site = donor ? (uint64_t)nEnd : (uint64_t)nStart;
			bool clash = false;
			for (const std::vector<Exon>& o : out) {
				for (size_t j = 1; j < o.size(); j++) {
					for (uint64_t b : {o[j - 1].end, o[j].start}) clash = clash || (site + 4 > b && b + 4 > site);
				}
			}
			if (clash) continue;
			e.start = (uint64_t)nStart;
			e.end = (uint64_t)nEnd;
		}
		bool fresh = true;
		for (const std::vector<Exon>& o : out) fresh = fresh && !sameExons(o, iso);
		if (fresh) out.push_back(iso);
	}
	return out;
}

// Writes the splice motifs of every intron. A donor or acceptor shared by
// several introns keeps GT..AG; the minor motifs go to introns whose two
// sites are used by no other intron.
void writeMotifs(SimRng& rng, std::string& seq, const std::vector<Intron>& introns) {
	std::map<uint64_t, int> donorUse, acceptorUse;
	for (const Intron& in : introns) {
		donorUse[in.minus ? in.end : in.start]++;
		acceptorUse[in.minus ? in.start : in.end]++;
	}
	for (const Intron& in : introns) {
		const char* motif = "GTAG";
		const bool alone = donorUse[in.minus ? in.end : in.start] == 1 && acceptorUse[in.minus ? in.start : in.end] == 1;
		if (alone) {
			const double r = rng.unit();
			if (r < 0.03) motif = "GCAG";
			else if (r < 0.045) motif = "ATAC";
		}
		std::string fwd = motif;  // donor dinucleotide + acceptor dinucleotide, sense strand
		if (!in.minus) {
			seq[in.start] = fwd[0];
			seq[in.start + 1] = fwd[1];
			seq[in.end - 2] = fwd[2];
			seq[in.end - 1] = fwd[3];
		} else {
			const std::string rc = reverseComplement(fwd.substr(0, 2));   // sits at the intron's end
			const std::string ra = reverseComplement(fwd.substr(2, 2));   // sits at the intron's start
			seq[in.start] = ra[0];
			seq[in.start + 1] = ra[1];
			seq[in.end - 2] = rc[0];
			seq[in.end - 1] = rc[1];
		}
	}
}

struct Gap {
	uint32_t ref;
	uint64_t start;
	uint64_t end;
	bool slot;   // kept free for copies
};

} // namespace

SimGenome makeGenome(const GenomeParams& p) {
	SimRng rng(p.seed);
	SimGenome g;
	const int nSeqs = std::max(1, p.numSeqs);
	// Unequal sequence lengths that sum to the total.
	std::vector<double> w;
	double wsum = 0;
	for (int i = 0; i < nSeqs; i++) {
		w.push_back(0.6 + 0.8 * rng.unit());
		wsum += w.back();
	}
	std::vector<uint64_t> lens;
	uint64_t left = p.totalBases;
	for (int i = 0; i < nSeqs; i++) {
		const uint64_t n = (i == nSeqs - 1) ? left : std::min<uint64_t>(left, (uint64_t)(p.totalBases * w[i] / wsum));
		lens.push_back(n);
		left -= n;
	}

	Background bg(rng);
	std::vector<Gap> gaps;
	uint32_t gene = 0;
	for (int r = 0; r < nSeqs; r++) {
		const uint64_t len = lens[r];
		g.names.push_back("chr" + std::to_string(r + 1));
		g.seqs.push_back(bg.make(rng, len));
		std::string& seq = g.seqs.back();
		const uint64_t maxIntron = std::max<uint64_t>(50, std::min<uint64_t>(p.maxIntron, len / 5));
		// Leading Ns like a chromosome's telomere on every other sequence.
		uint64_t cursor = 0;
		if (r % 2 == 0 && len >= 20000) {
			const uint64_t lead = std::min<uint64_t>(10000, len / 50);
			std::fill(seq.begin(), seq.begin() + (std::ptrdiff_t)lead, 'N');
			cursor = lead;
		}
		uint64_t limit = len;
		if (r == nSeqs - 1 && p.duplicatedSegment > 0) {
			const uint64_t tail = std::min<uint64_t>(p.duplicatedSegment, len / 8) + 2000;
			if (tail < len / 2) {
				gaps.push_back(Gap{(uint32_t)r, len - tail, len, true});
				limit = len - tail;
			}
		}
		std::vector<Intron> seqIntrons;
		while (true) {
			uint64_t gap = clampU(rng.logNormal(p.meanGeneGap, 0.8), 500, 20 * (uint64_t)p.meanGeneGap + 500);
			const bool slot = rng.chance(0.15);
			if (slot) gap += 6000;
			GeneModel m = drawGene(rng, maxIntron);
			const uint64_t gstart = cursor + gap;
			if (gstart + m.span() + 500 > limit) {
				// One smaller try before the sequence is full.
				m = drawGene(rng, std::min<uint64_t>(maxIntron, 2000));
				if (gstart + m.span() + 500 > limit) break;
			}
			gaps.push_back(Gap{(uint32_t)r, cursor, gstart, slot});
			std::vector<Exon> base;
			uint64_t pos = gstart;
			for (size_t i = 0; i < m.exonLens.size(); i++) {
				base.push_back(Exon{pos, pos + m.exonLens[i]});
				pos += m.exonLens[i];
				if (i < m.intronLens.size()) pos += m.intronLens[i];
			}
			const bool minus = rng.chance(0.5);
			const std::vector<std::vector<Exon>> isos = isoforms(rng, base);
			for (size_t k = 0; k < isos.size(); k++) {
				Transcript t;
				t.name = "G" + std::to_string(gene + 1) + "." + std::to_string(k + 1);
				t.gene = gene;
				t.ref = (uint32_t)r;
				t.minus = minus;
				t.exons = isos[k];
				for (size_t i = 1; i < t.exons.size(); i++) {
					seqIntrons.push_back(Intron{t.ref, t.exons[i - 1].end, t.exons[i].start, minus});
				}
				g.transcripts.push_back(t);
			}
			gene++;
			cursor = pos;
		}
		if (cursor < limit) gaps.push_back(Gap{(uint32_t)r, cursor, limit, false});
		std::sort(seqIntrons.begin(), seqIntrons.end());
		seqIntrons.erase(std::unique(seqIntrons.begin(), seqIntrons.end()), seqIntrons.end());
		writeMotifs(rng, seq, seqIntrons);
	}

	// N runs in the middle of some plain intergenic gaps (at least one per sequence if a gap allows).
	std::vector<bool> hasN(nSeqs, false);
	for (Gap& gp : gaps) {
		if (gp.slot || gp.end - gp.start < 4000) continue;
		if (!hasN[gp.ref] || rng.chance(0.1)) {
			const uint64_t room = gp.end - gp.start - 2000;
			const uint64_t n = clampU(rng.logNormal(1500, 1.0), 100, room);
			const uint64_t at = gp.start + 1000 + rng.below(room - n + 1);
			std::fill(g.seqs[gp.ref].begin() + (std::ptrdiff_t)at, g.seqs[gp.ref].begin() + (std::ptrdiff_t)(at + n), 'N');
			hasN[gp.ref] = true;
		}
	}

	// Processed pseudogenes: a transcript's spliced sense sequence, diverged
	// 1-4%, with a poly-A tail, written into a free slot on either strand.
	std::vector<size_t> slots;
	for (size_t i = 0; i < gaps.size(); i++) {
		if (gaps[i].slot) slots.push_back(i);
	}
	std::vector<bool> slotUsed(gaps.size(), false);
	// The tail slot of the last sequence is kept for the duplicated segment.
	int dupSlot = -1;
	if (p.duplicatedSegment > 0 && !gaps.empty()) {
		for (size_t i = 0; i < gaps.size(); i++) {
			if (gaps[i].slot && gaps[i].ref == (uint32_t)(nSeqs - 1) && gaps[i].end == lens[nSeqs - 1]) dupSlot = (int)i;
		}
		if (dupSlot >= 0) slotUsed[dupSlot] = true;
	}
	std::vector<uint32_t> parents;
	for (uint32_t t = 0; t < g.transcripts.size(); t++) {
		if (g.transcripts[t].exons.size() >= 3 && g.transcripts[t].length() >= 300 && g.transcripts[t].length() <= 4000) parents.push_back(t);
	}
	for (int k = 0; k < p.pseudogenes && !parents.empty(); k++) {
		const uint32_t parent = parents[rng.below(parents.size())];
		const Transcript& t = g.transcripts[parent];
		std::string copy = g.splicedForward(t);
		if (t.minus) copy = reverseComplement(copy);  // now the sense sequence
		mutate(rng, copy, 0.01 + 0.03 * rng.unit());
		copy += std::string((size_t)rng.range(10, 25), 'A');
		const bool minus = rng.chance(0.5);
		if (minus) copy = reverseComplement(copy);
		for (size_t si : slots) {
			if (slotUsed[si] || gaps[si].end - gaps[si].start < copy.size() + 1000) continue;
			slotUsed[si] = true;
			const uint64_t at = gaps[si].start + (gaps[si].end - gaps[si].start - copy.size()) / 2;
			g.seqs[gaps[si].ref].replace(at, copy.size(), copy);
			g.pseudogenes.push_back(Pseudogene{parent, gaps[si].ref, at, copy.size(), minus});
			break;
		}
	}

	// A duplicated segment: a whole gene with some flank, diverged 0.5%.
	if (dupSlot >= 0) {
		const Gap& dst = gaps[dupSlot];
		const uint64_t room = dst.end - dst.start - 1000;
		std::vector<uint32_t> fits;
		for (uint32_t t = 0; t < g.transcripts.size(); t++) {
			const Transcript& tr = g.transcripts[t];
			const uint64_t span = tr.exons.back().end - tr.exons.front().start + 1000;
			if (tr.exons.size() >= 2 && span <= room && tr.exons.front().start >= 500) fits.push_back(t);
		}
		if (!fits.empty()) {
			const Transcript& tr = g.transcripts[fits[rng.below(fits.size())]];
			// Cover every isoform of the gene.
			uint64_t s = tr.exons.front().start, e = tr.exons.back().end;
			for (const Transcript& o : g.transcripts) {
				if (o.gene != tr.gene) continue;
				s = std::min(s, o.exons.front().start);
				e = std::max(e, o.exons.back().end);
			}
			s -= 500;
			e = std::min<uint64_t>(e + 500, g.seqs[tr.ref].size());
			if (e - s <= room) {
				std::string copy = g.seqs[tr.ref].substr(s, e - s);
				mutate(rng, copy, 0.005);
				const uint64_t at = dst.start + 500;
				g.seqs[dst.ref].replace(at, copy.size(), copy);
				g.duplications.push_back(SegmentCopy{tr.ref, s, dst.ref, at, copy.size()});
			}
		}
	}
	return g;
}

} // namespace rnasim
