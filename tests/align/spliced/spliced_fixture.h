// A small genome with genes, its index, and a harness that drives the
// spliced aligner over simulated reads and pairs and parses the SAM records
// it writes.
//
// The genome: three random chromosomes of 150-200 kb with GT..AG genes on the
// forward strand (introns of 100 to 20,000 bases with consensus flanks, one
// gene crossing a local-index window boundary, one intron with weak flanks),
// one CT..AC gene on the reverse strand and a 2 kb segment copied from chr1
// to chr3, poly-A runs and tandem repeats. Reads come from the transcripts
// with their true place and CIGAR.
// The index is built once per build tree and reused by every test process.
#ifndef TOVRA_TESTS_SPLICED_FIXTURE_H_
#define TOVRA_TESTS_SPLICED_FIXTURE_H_

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "aln_sink.h"
#include "aln_sink_wrap.h"
#include "builder_run.h"
#include "filebuf.h"
#include "hi_metrics.h"
#include "alphabet.h"
#include "hier_idx.h"
#include "index_load_params.h"
#include "mapq.h"
#include "metric_sets.h"
#include "outq.h"
#include "per_read_metrics.h"
#include "random_source.h"
#include "read.h"
#include "reference.h"
#include "reporting.h"
#include "sam.h"
#include "scoring.h"
#include "simple_func.h"
#include "splice_site.h"
#include "splice_site_prob.h"
#include "spliced_aligner.h"
#include "walk_metrics.h"

namespace sfx {

inline std::string revcomp(const std::string& s) {
	std::string r(s.rbegin(), s.rend());
	for (char& c : r) {
		switch (c) {
			case 'A': c = 'T'; break;
			case 'C': c = 'G'; break;
			case 'G': c = 'C'; break;
			case 'T': c = 'A'; break;
			default: c = 'N';
		}
	}
	return r;
}

struct Exon {
	uint32_t start, end;  // genome offsets, end exclusive
};

struct Gene {
	std::string name;
	int chrom;
	bool fwd;  // transcribed from the forward strand (GT..AG there)
	std::vector<Exon> exons;  // in genome order
};

// Flanks around every consensus intron, in transcript orientation: the last
// three exon bases, the first six intron bases, the last fourteen intron
// bases and the first exon base.
const char* const kDonorExon = "CAG";
const char* const kDonorIntron = "GTAAGT";
const char* const kAcceptorIntron = "CTTTTTTTTTTCAG";
const char* const kAcceptorExon = "G";

struct Genome {
	std::vector<std::string> names;
	std::vector<std::string> seqs;
	std::vector<Gene> genes;

	const Gene& gene(const std::string& n) const {
		for (const Gene& g : genes)
			if (g.name == n) return g;
		throw std::runtime_error("no gene " + n);
	}

	// The transcript in its own orientation.
	std::string transcript(const Gene& g) const {
		std::string t;
		for (const Exon& e : g.exons) t += seqs[g.chrom].substr(e.start, e.end - e.start);
		return g.fwd ? t : revcomp(t);
	}

	// Genome offset of every transcript base, in transcript order.
	std::vector<uint32_t> transcriptPositions(const Gene& g) const {
		std::vector<uint32_t> p;
		for (const Exon& e : g.exons)
			for (uint32_t x = e.start; x < e.end; x++) p.push_back(x);
		if (!g.fwd) std::reverse(p.begin(), p.end());
		return p;
	}
};

// Writes s into seq at off.
inline void plant(std::string& seq, uint32_t off, const std::string& s) {
	seq.replace(off, s.size(), s);
}

// Consensus flanks for the intron between exons a and b of a gene.
inline void plantIntron(std::string& seq, const Exon& a, const Exon& b, bool fwd, bool weak) {
	const uint32_t s = a.end, e = b.start;  // intron [s, e)
	if (fwd) {
		if (!weak) {
			plant(seq, s - 3, std::string(kDonorExon) + kDonorIntron);
			plant(seq, e - 14, std::string(kAcceptorIntron) + kAcceptorExon);
		} else {
			// GT..AG with flanks far from the consensus.
			plant(seq, s - 3, "TTCGTCCGA");
			plant(seq, e - 14, "GGAGGGACGGGAAG");
		}
	} else {
		// Transcript donor at the intron's genome right end, reversed.
		plant(seq, e - 6, revcomp(std::string(kDonorExon) + kDonorIntron));
		plant(seq, s - 1, revcomp(std::string(kAcceptorIntron) + kAcceptorExon));
	}
}

inline Genome makeGenome() {
	Genome g;
	std::mt19937 rng(20261221);
	const uint32_t lens[3] = {200000, 160000, 180000};
	static const char kBases[] = "ACGT";
	for (int c = 0; c < 3; c++) {
		g.names.push_back("chr" + std::to_string(c + 1));
		std::string s(lens[c], 'A');
		for (char& x : s) x = kBases[rng() & 3];
		g.seqs.push_back(s);
	}
	// Introns 150, 1200, 5000 and 20000.
	g.genes.push_back({"A", 0, true,
	                   {{10000, 10300}, {10450, 10700}, {11900, 12150}, {17150, 17400},
	                    {37400, 37700}}});
	// Its intron of 2000 crosses the first window boundary (64256).
	g.genes.push_back({"D", 0, true, {{63000, 63300}, {65300, 65600}}});
	// CT..AC on the forward strand: introns 800 and 3000.
	g.genes.push_back({"B", 1, false, {{30000, 30250}, {31050, 31300}, {34300, 34600}}});
	// Introns 100 and 12000.
	g.genes.push_back({"C", 2, true, {{70000, 70200}, {70300, 70550}, {82550, 82800}}});
	// One intron of 400 with weak flanks.
	g.genes.push_back({"W", 2, true, {{120000, 120300}, {120700, 121000}}});
	for (const Gene& gene : g.genes) {
		for (size_t i = 0; i + 1 < gene.exons.size(); i++) {
			plantIntron(g.seqs[gene.chrom], gene.exons[i], gene.exons[i + 1], gene.fwd,
			            gene.name == "W");
		}
	}
	// A duplicated segment: chr1 [120000, 122000) again at chr3 [140000, 142000).
	plant(g.seqs[2], 140000, g.seqs[0].substr(120000, 2000));
	// Low-complexity stretches, away from the genes: poly-A runs and tandem
	// repeats of periods 2, 3 and 7.
	auto repeat = [](const std::string& unit, size_t n) {
		std::string r;
		while (r.size() < n) r += unit;
		r.resize(n);
		return r;
	};
	plant(g.seqs[0], 150000, repeat("A", 300));
	plant(g.seqs[1], 140000, repeat("A", 250));
	plant(g.seqs[1], 120000, repeat("CAG", 600));
	plant(g.seqs[2], 160000, repeat("AC", 400));
	plant(g.seqs[2], 20000, repeat("ACCTTGA", 700));
	return g;
}

inline const Genome& genome() {
	static const Genome g = makeGenome();
	return g;
}

inline bool fileExists(const std::string& p) {
	struct stat st;
	return stat(p.c_str(), &st) == 0;
}

// Base name of the genome's index, built on first use in the build tree and
// kept (under a name that changes with the genome) for later test runs.
inline std::string indexBase() {
	static std::string base;
	if (!base.empty()) return base;
	const Genome& g = genome();
	size_t h = 0;
	for (const std::string& s : g.seqs) h = h * 31 + std::hash<std::string>()(s);
	const std::string dir = std::string(TOVRA_BIN_DIR) + "/spliced_fixture_" + std::to_string(h);
	if (!fileExists(dir + "/done")) {
		const std::string tmp = dir + ".tmp." + std::to_string(getpid());
		mkdir(tmp.c_str(), 0755);
		{
			std::ofstream fa(tmp + "/g.fa");
			for (size_t c = 0; c < g.seqs.size(); c++) {
				fa << ">" << g.names[c] << "\n";
				for (size_t i = 0; i < g.seqs[c].size(); i += 60) fa << g.seqs[c].substr(i, 60) << "\n";
			}
		}
		const std::string fa = tmp + "/g.fa", out = tmp + "/g";
		const char* argv[] = {"tovra-build", "-q", fa.c_str(), out.c_str()};
		if (tovra_build(4, argv) != 0) throw std::runtime_error("index build failed");
		std::ofstream(tmp + "/done") << "ok\n";
		// Another process may have finished first; either copy serves.
		if (rename(tmp.c_str(), dir.c_str()) != 0) {
			std::string cmd = "rm -rf '" + tmp + "'";
			if (system(cmd.c_str()) != 0) {
			}
		}
	}
	base = dir + "/g";
	return base;
}

// The loaded index, packed reference and junction tables, once per process.
struct Loaded {
	Loaded() {
		initializeCntLut();
		init_junction_prob();
		hier.reset(new HierEbwt<>(indexBase(), IndexLoadParams()));
		hier->loadIntoMemory(0, -1, true, true, true, true, false);
		ref.reset(new BitPairReference(indexBase()));
		for (const std::string& n : genome().names) names.push_back(n);
	}
	std::unique_ptr<HierEbwt<> > hier;
	std::unique_ptr<BitPairReference> ref;
	EList<std::string> names;
};

inline Loaded& loaded() {
	static Loaded l;
	return l;
}


// One parsed SAM record.
struct SamRec {
	std::string qname;
	int flag = 0;
	std::string rname;
	long pos = 0;  // 1-based
	std::string cigar;
	std::string rnext;
	long pnext = 0;
	std::string xs;  // value of XS:A, empty when absent

	bool unmapped() const { return (flag & 0x4) != 0; }
	bool reverse() const { return (flag & 0x10) != 0; }
	bool secondary() const { return (flag & 0x100) != 0; }
	bool properPair() const { return (flag & 0x2) != 0; }
	bool first() const { return (flag & 0x40) != 0; }
	bool spliced() const { return cigar.find('N') != std::string::npos; }
};

// Settings of one run of the harness.
struct RunOptions {
	bool noSpliced = false;
	bool mate1fw = true, mate2fw = false;  // --fr
	std::string knownSites;                // splice-site file text, may be empty
	double minConst = -18.0, minCoeff = 0.0;  // minimum score L,const,coeff
	int64_t khits = 5;
	bool local = false;  // local mode: match bonus 2, minimum G,0,10
	// The database's rule on junctions learned during the run.
	bool learnedSites = true;
	uint64_t threadRidsMindist = 0;
};

// A worker's objects around one SplicedAligner: scoring, splice-site
// database, collector and SAM sink into a scratch file.
class Harness {
public:
	explicit Harness(const RunOptions& o = RunOptions()) : opt_(o) {
		Loaded& l = loaded();
		if (o.local) {
			scoreMin_.init(SIMPLE_FUNC_LOG, 0.0, 10.0);
		} else {
			scoreMin_.init(SIMPLE_FUNC_LINEAR, o.minConst, o.minCoeff);
		}
		SimpleFunc nCeil, intron;
		nCeil.init(SIMPLE_FUNC_LINEAR, 0.0, 0.15);
		intron.init(SIMPLE_FUNC_LOG, -8.0, 1.0);
		sc_.reset(new Scoring(o.local ? 2 : 0, COST_MODEL_QUALITY, 6, 2, scoreMin_, nCeil, COST_MODEL_CONSTANT, 1,
		                      false, 5, 5, 3, 3, 4, 0, 3, &intron));
		ssdb_.reset(new SpliceSiteDB(*l.ref, l.names, false, true, true));
		ssdb_->useLearned(o.learnedSites, o.threadRidsMindist);
		if (!o.knownSites.empty()) {
			std::istringstream in(o.knownSites);
			ssdb_->read(in, false);
		}
		char tmpl[] = "/tmp/tovra_spliced_samXXXXXX";
		int fd = mkstemp(tmpl);
		if (fd >= 0) close(fd);
		path_ = tmpl;
		obuf_.reset(new OutFileBuf(path_, false));
		oq_.reset(new OutputQueue(*obuf_, false, 1, false));
		EList<size_t> lens;
		for (const std::string& s : genome().seqs) lens.push_back(s.size());
		bool f = false;
		samc_.reset(new SamConfig(l.names, lens, true, false, false, "tovra", "tovra", "0.1.0-beta",
		                          "test", "", RNA_STRANDNESS_NONE, f, f, f, f, f, f, f, f, f, f, f,
		                          f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f,
		                          f, f, f, f, f, /*XS:A*/ true));
		sink_.reset(new AlnSinkSam(*oq_, *samc_, l.names, true, ssdb_.get()));
		rp_.reset(new ReportingParams(o.khits, 0, 0, false, true, true));
		mapq_.reset(new_mapq(2, scoreMin_, *sc_));
		wrap_.reset(new AlnSinkWrap(*sink_, *rp_, *mapq_, 1));
		al_.reset(new SplicedAligner<>(*l.hier, o.noSpliced));
		al_->setMateOrientation(o.mate1fw, o.mate2fw);
	}

	~Harness() { unlink(path_.c_str()); }

	int64_t minScore(size_t len) const { return scoreMin_.f<int64_t>((double)len); }

	static void makeRead(Read& rd, const std::string& name, const std::string& seq, int mate,
	                     uint64_t rdid) {
		rd.reset();
		rd.mate = mate;
		rd.name.install(name.c_str());
		rd.patFw.installChars(seq.c_str());
		rd.qual.install(std::string(seq.size(), 'I').c_str());
		rd.rdid = rdid;
		rd.seed = (uint32_t)(rdid * 2654435761u + 17);
		rd.finalize();
	}

	// Aligns one read; returns go's result.
	int single(const std::string& name, const std::string& seq) {
		beginSingle(name, seq);
		const int ret = search();
		finish();
		return ret;
	}

	int pair(const std::string& name, const std::string& m1, const std::string& m2) {
		beginPair(name, m1, m2);
		const int ret = search();
		finish();
		return ret;
	}

	// The steps of single() and pair(), for tests that work between them.
	void beginSingle(const std::string& name, const std::string& seq) {
		makeRead(rd1_, name, seq, 0, rdid_++);
		wrap_->nextRead(&rd1_, nullptr, rd1_.rdid, true);
		rnd_.init(rd1_.seed);
		al_->initRead(&rd1_, false, false, minScore(seq.size()), 0, false);
	}

	void beginPair(const std::string& name, const std::string& m1, const std::string& m2) {
		makeRead(rd1_, name + "/1", m1, 1, rdid_);
		makeRead(rd2_, name + "/2", m2, 2, rdid_++);
		wrap_->nextRead(&rd1_, &rd2_, rd1_.rdid, true);
		rnd_.init(rd1_.seed ^ rd2_.seed);
		const Read* rds[2] = {&rd1_, &rd2_};
		const bool no[2] = {false, false};
		const int64_t minsc[2] = {minScore(m1.size()), minScore(m2.size())};
		const int64_t maxpen[2] = {0, 0};
		al_->initReads(rds, no, no, minsc, maxpen);
	}

	int search() {
		Loaded& l = loaded();
		return al_->go(*sc_, *l.hier, nullptr, *l.ref, noDpAligner(), *ssdb_, wlm_, prm_, swm_, him_,
		               rnd_, *wrap_);
	}

	void finish() {
		prm_.reset();
		wrap_->finishRead(nullptr, nullptr, false, false, true, true, true, true, true, true, true,
		                  true, true, rnd_, rmet_, prm_, *sc_, true, false);
	}

	// Closes the ends of hit, an alignment of part of the current single
	// read, as a top-level call of the recursive search.
	void closeHit(const GenomeHit<uint32_t>& hit) {
		Loaded& l = loaded();
		al_->hybridSearch_recur(*sc_, *l.hier, nullptr, *l.ref, noDpAligner(), *ssdb_, 0, hit,
		                        hit.rdoff(), hit.len(), wlm_, prm_, swm_, him_, rnd_, *wrap_, 0);
	}

	bool pairReads() {
		Loaded& l = loaded();
		return al_->pairReads(*sc_, *l.hier, nullptr, *l.ref, wlm_, prm_, him_, rnd_, *wrap_);
	}

	// Every record written so far, by read name (mates as name/1, name/2
	// are both under name); closes the output.
	std::map<std::string, std::vector<SamRec> > records() {
		obuf_->close();
		std::ifstream in(path_);
		std::map<std::string, std::vector<SamRec> > out;
		std::string line;
		while (std::getline(in, line)) {
			if (line.empty() || line[0] == '@') continue;
			std::vector<std::string> f;
			std::stringstream ss(line);
			std::string t;
			while (std::getline(ss, t, '\t')) f.push_back(t);
			if (f.size() < 11) continue;
			SamRec r;
			r.qname = f[0];
			r.flag = std::stoi(f[1]);
			r.rname = f[2];
			r.pos = std::stol(f[3]);
			r.cigar = f[5];
			r.rnext = f[6];
			r.pnext = std::stol(f[7]);
			for (size_t i = 11; i < f.size(); i++)
				if (f[i].compare(0, 5, "XS:A:") == 0) r.xs = f[i].substr(5);
			out[r.qname].push_back(r);
		}
		return out;
	}

	// Id of the next read or pair.
	void nextReadId(uint64_t id) { rdid_ = id; }

	SplicedAligner<>& aligner() { return *al_; }
	AlnSinkWrap& collector() { return *wrap_; }
	HIMetrics& him() { return him_; }
	SpliceSiteDB& ssdb() { return *ssdb_; }
	const Scoring& scoring() const { return *sc_; }

private:
	// The search passes the dynamic-programming aligner through without
	// touching it.
	static SwAligner& noDpAligner() {
		alignas(64) static char storage[64];
		return *reinterpret_cast<SwAligner*>(storage);
	}

	RunOptions opt_;
	SimpleFunc scoreMin_;
	std::unique_ptr<Scoring> sc_;
	std::unique_ptr<SpliceSiteDB> ssdb_;
	std::string path_;
	std::unique_ptr<OutFileBuf> obuf_;
	std::unique_ptr<OutputQueue> oq_;
	std::unique_ptr<SamConfig> samc_;
	std::unique_ptr<AlnSinkSam> sink_;
	std::unique_ptr<ReportingParams> rp_;
	std::unique_ptr<Mapq> mapq_;
	// The collector's alignments hold edit lists from the aligner's pool, so
	// the aligner must outlive the collector.
	std::unique_ptr<SplicedAligner<> > al_;
	std::unique_ptr<AlnSinkWrap> wrap_;
	Read rd1_, rd2_;
	uint64_t rdid_ = 0;
	RandomSource rnd_;
	WalkMetrics wlm_;
	PerReadMetrics prm_;
	SwMetrics swm_;
	HIMetrics him_;
	ReportingMetrics rmet_;
};

// A read of len bases from transcript offset t of gene g, with its true
// leftmost place (0-based) and CIGAR in genome orientation. With flip the
// read is the reverse complement (it aligns to the other strand).
struct SimRead {
	std::string seq;
	int chrom;
	long pos;  // 0-based leftmost
	std::string cigar;
	bool reverse;  // aligns to the reverse strand
};

inline SimRead simRead(const Genome& G, const Gene& g, uint32_t t, uint32_t len, bool flip) {
	const std::string tr = G.transcript(g);
	const std::vector<uint32_t> p = G.transcriptPositions(g);
	SimRead r;
	r.seq = tr.substr(t, len);
	std::vector<uint32_t> q(p.begin() + t, p.begin() + t + len);
	if (!g.fwd) std::reverse(q.begin(), q.end());
	r.chrom = g.chrom;
	r.pos = q.front();
	std::string cig;
	uint32_t run = 1;
	for (size_t i = 1; i < q.size(); i++) {
		if (q[i] == q[i - 1] + 1) {
			run++;
		} else {
			cig += std::to_string(run) + "M" + std::to_string(q[i] - q[i - 1] - 1) + "N";
			run = 1;
		}
	}
	cig += std::to_string(run) + "M";
	r.cigar = cig;
	r.reverse = !g.fwd;
	if (flip) {
		r.seq = revcomp(r.seq);
		r.reverse = !r.reverse;
	}
	return r;
}

// Transcript offset of the first base of exon i's successor, i.e. of the
// junction after exon i.
inline uint32_t junctionOffset(const Gene& g, size_t i) {
	uint32_t off = 0;
	if (g.fwd) {
		for (size_t k = 0; k <= i; k++) off += g.exons[k].end - g.exons[k].start;
	} else {
		// Transcript order runs over the exons from the last.
		for (size_t k = g.exons.size(); k-- > i + 1;) off += g.exons[k].end - g.exons[k].start;
	}
	return off;
}

}  // namespace sfx

#endif  // TOVRA_TESTS_SPLICED_FIXTURE_H_
