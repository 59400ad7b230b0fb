#include "sam_eval.h"

#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <stdexcept>

namespace rnasim {

const char* pieceBucketName(int bucket) {
	static const char* names[PIECE_BUCKETS] = {"1-5", "6-10", "11-20", ">20"};
	return bucket >= 0 && bucket < PIECE_BUCKETS ? names[bucket] : "?";
}

int pieceBucket(uint32_t shortest) {
	if (shortest <= 5) return PIECE_1_5;
	if (shortest <= 10) return PIECE_6_10;
	if (shortest <= 20) return PIECE_11_20;
	return PIECE_OVER_20;
}

namespace {

std::string mateKey(const std::string& name, int mate) { return name + '\t' + (char)('0' + mate); }

bool parseUnsigned(const char* b, const char* e, uint64_t& v) {
	if (b == e || e - b > 18) return false;
	v = 0;
	for (const char* p = b; p < e; p++) {
		if (*p < '0' || *p > '9') return false;
		v = v * 10 + (uint64_t)(*p - '0');
	}
	return true;
}

} // namespace

SamEvaluator::SamEvaluator(const std::vector<TruthRecord>& truth, const std::vector<TruthIntron>& designed, uint32_t tolerance)
    : tolerance_(tolerance) {
	truth_.reserve(truth.size());
	byName_.reserve(truth.size());
	for (const TruthRecord& t : truth) {
		TruthRead r;
		r.ref = refId(t.ref);
		r.reverse = t.reverse;
		if (!cigarBlocks(t.pos, t.cigar, r.blocks)) throw std::runtime_error("truth of " + t.name + " has a malformed CIGAR " + t.cigar);
		if (!byName_.emplace(mateKey(t.name, t.mate), truth_.size()).second) {
			throw std::runtime_error("truth lists " + t.name + " mate " + std::to_string(t.mate) + " twice");
		}
		for (size_t i = 1; i < r.blocks.size(); i++) covered_.insert(IntronKey{r.ref, r.blocks[i - 1].end, r.blocks[i].start - 1});
		truth_.push_back(std::move(r));
		mates_.push_back(t.mate);
	}
	for (const TruthIntron& in : designed) designed_.insert(IntronKey{refId(in.ref), in.first, in.last});
}

uint32_t SamEvaluator::refId(const std::string& name) {
	auto it = refs_.find(name);
	if (it != refs_.end()) return it->second;
	const uint32_t id = (uint32_t)refs_.size();
	refs_.emplace(name, id);
	return id;
}

bool SamEvaluator::placedCorrectly(const TruthRead& t, uint32_t ref, bool reverse, const std::vector<AlnBlock>& blocks) const {
	if (ref != t.ref || reverse != t.reverse || blocks.size() != t.blocks.size()) return false;
	const auto near = [this](uint64_t a, uint64_t b) { return (a > b ? a - b : b - a) <= tolerance_; };
	// Every block's start, and every block's end before an intron.
	for (size_t i = 0; i < blocks.size(); i++) {
		if (!near(blocks[i].start, t.blocks[i].start)) return false;
		if (i + 1 < blocks.size() && !near(blocks[i].end, t.blocks[i].end)) return false;
	}
	return true;
}

void SamEvaluator::addLine(const std::string& line) {
	if (line.empty() || line[0] == '@') return;
	samRecords_++;
	// QNAME FLAG RNAME POS MAPQ CIGAR: the first six fields decide.
	const char* f[7];
	const char* p = line.data();
	const char* end = p + line.size();
	int nf = 0;
	f[nf++] = p;
	while (p < end && nf < 7) {
		if (*p == '\t') f[nf++] = p + 1;
		p++;
	}
	if (nf < 7) {
		malformed_++;
		return;
	}
	uint64_t flag, pos;
	if (!parseUnsigned(f[1], f[2] - 1, flag) || !parseUnsigned(f[3], f[4] - 1, pos)) {
		malformed_++;
		return;
	}
	if (flag & 0x900) return;   // secondary or supplementary
	const std::string name(f[0], f[1] - 1);
	int mate = 0;
	if (flag & 0x1) mate = (flag & 0x40) ? 1 : ((flag & 0x80) ? 2 : 0);
	auto it = byName_.find(mateKey(name, mate));
	TruthRead* t = nullptr;
	if (it == byName_.end()) {
		unknown_++;
	} else {
		t = &truth_[it->second];
		if (t->status != MISSING) {
			extra_++;
			return;
		}
	}
	if (flag & 0x4) {
		if (t) t->status = UNALIGNED;
		return;
	}
	const std::string rname(f[2], f[3] - 1);
	const std::string cigar(f[5], f[6] - 1);
	std::vector<AlnBlock> blocks;
	if (!cigarBlocks(pos, cigar, blocks) || pos == 0) {
		malformed_++;
		if (t) t->status = WRONG;
		return;
	}
	auto r = refs_.find(rname);
	const uint32_t ref = r == refs_.end() ? UINT32_MAX : r->second;
	for (size_t i = 1; i < blocks.size(); i++) found_.insert(IntronKey{ref, blocks[i - 1].end, blocks[i].start - 1});
	if (!t) return;
	t->status = placedCorrectly(*t, ref, (flag & 0x10) != 0, blocks) ? CORRECT : WRONG;
	t->proper = (flag & 0x1) && (flag & 0x2);
}

void SamEvaluator::addFile(const std::string& path) {
	std::ifstream in(path);
	if (!in) throw std::runtime_error("cannot read " + path);
	std::string line;
	while (std::getline(in, line)) addLine(line);
}

EvalReport SamEvaluator::report() const {
	EvalReport r;
	r.reads = truth_.size();
	for (size_t i = 0; i < truth_.size(); i++) {
		const TruthRead& t = truth_[i];
		const bool ok = t.status == CORRECT;
		if (ok) r.correct++;
		else if (t.status == WRONG) r.wrong++;
		else r.unaligned++;
		if (t.blocks.size() > 1) {
			r.spliced.total++;
			r.spliced.correct += ok;
		}
		Tally& b = r.byPiece[pieceBucket(shortestPiece(t.blocks))];
		b.total++;
		b.correct += ok;
	}
	// Pairs: a mate-1 record whose mate 2 is in the truth too.
	for (const auto& kv : byName_) {
		if (mates_[kv.second] != 1) continue;
		auto m2 = byName_.find(kv.first.substr(0, kv.first.size() - 1) + '2');
		if (m2 == byName_.end()) continue;
		r.pairs++;
		const TruthRead& a = truth_[kv.second];
		const TruthRead& b = truth_[m2->second];
		if (a.status == CORRECT && b.status == CORRECT && a.proper && b.proper) r.pairsCorrect++;
	}
	r.junctionsCovered = covered_.size();
	r.junctionsFound = found_.size();
	for (const IntronKey& k : found_) r.junctionsFoundTrue += designed_.count(k);
	for (const IntronKey& k : covered_) r.junctionsRecovered += found_.count(k);
	r.samRecords = samRecords_;
	r.malformed = malformed_;
	r.unknownReads = unknown_;
	r.extraPrimaries = extra_;
	return r;
}

void printReport(std::ostream& out, const EvalReport& r) {
	const auto frac = [](uint64_t n, uint64_t d) { return d ? (double)n / (double)d : 0.0; };
	out << std::fixed << std::setprecision(4);
	out << "reads\t" << r.reads << '\n'
	    << "correct\t" << frac(r.correct, r.reads) << '\n'
	    << "wrong\t" << frac(r.wrong, r.reads) << '\n'
	    << "unaligned\t" << frac(r.unaligned, r.reads) << '\n'
	    << "spliced_reads\t" << r.spliced.total << '\n'
	    << "spliced_correct\t" << frac(r.spliced.correct, r.spliced.total) << '\n';
	for (int b = 0; b < PIECE_BUCKETS; b++) {
		out << "piece_" << pieceBucketName(b) << "_reads\t" << r.byPiece[b].total << '\n'
		    << "piece_" << pieceBucketName(b) << "_correct\t" << frac(r.byPiece[b].correct, r.byPiece[b].total) << '\n';
	}
	out << "pairs\t" << r.pairs << '\n'
	    << "pairs_correct_concordant\t" << frac(r.pairsCorrect, r.pairs) << '\n'
	    << "junctions_found\t" << r.junctionsFound << '\n'
	    << "junctions_covered\t" << r.junctionsCovered << '\n'
	    << "junction_precision\t" << r.junctionPrecision() << '\n'
	    << "junction_recall\t" << r.junctionRecall() << '\n'
	    << "sam_records\t" << r.samRecords << '\n'
	    << "malformed_records\t" << r.malformed << '\n'
	    << "unknown_reads\t" << r.unknownReads << '\n'
	    << "extra_primaries\t" << r.extraPrimaries << '\n';
	out.unsetf(std::ios::floatfield);
}

} // namespace rnasim
