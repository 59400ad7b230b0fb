/*
 * Converts simulated alignments and designed introns into truth records, in memory or as
 * tab-separated files, and parses such files back. Offsets change convention on the way out:
 * 0-based positions gain one, and the readers keep the 1-based values. Writers and readers agree
 * only through column order, so a moved column must move in both. Trailing columns beyond those
 * the readers need are ignored. Failure to open, write or parse a file throws std::runtime_error.
 */
#include "sim_truth.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace rnasim {

namespace {

std::ofstream openOut(const std::string& path) {
	std::ofstream out(path, std::ios::binary);
	if (!out) throw std::runtime_error("cannot write " + path);
	return out;
}

// Keeps empty fields, so two tabs in a row yield an empty string between them and later columns
// hold their index.
std::vector<std::string> splitTabs(const std::string& line) {
	std::vector<std::string> f;
	size_t from = 0;
	while (true) {
		const size_t tab = line.find('\t', from);
		f.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
		if (tab == std::string::npos) break;
		from = tab + 1;
	}
	return f;
}

// Only ever clears ok, so a caller can parse several fields and test the flag once. The limit of
// 18 digits keeps the value within 64 bits.
uint64_t parseCount(const std::string& s, bool& ok) {
	if (s.empty() || s.size() > 18) {
		ok = false;
		return 0;
	}
	uint64_t v = 0;
	for (char c : s) {
		if (c < '0' || c > '9') {
			ok = false;
			return 0;
		}
		v = v * 10 + (uint64_t)(c - '0');
	}
	return v;
}

[[noreturn]] void bad(const std::string& path, size_t line) {
	throw std::runtime_error("malformed line " + std::to_string(line) + " in " + path);
}

} // namespace

std::vector<TruthRecord> truthRecords(const SimGenome& g, const SimReads& reads) {
	std::vector<TruthRecord> out;
	const bool paired = reads.paired();
	for (size_t i = 0; i < reads.mate1.size(); i++) {
		// Mates of a pair come out next to each other, numbered 1 and 2; an unpaired read is
		// numbered 0.
		for (int m = 0; m < (paired ? 2 : 1); m++) {
			const SimRead& r = m == 0 ? reads.mate1[i] : reads.mate2[i];
			TruthRecord t;
			t.name = r.name;
			t.mate = paired ? m + 1 : 0;
			t.ref = g.names[r.truth.ref];
			t.pos = r.truth.pos + 1;
			t.reverse = r.truth.reverse;
			t.cigar = r.truth.cigar;
			out.push_back(t);
		}
	}
	return out;
}

std::vector<TruthIntron> truthIntrons(const SimGenome& g) {
	std::vector<TruthIntron> out;
	// A half-open [99, 200) becomes first 100 and last 200: the exclusive 0-based end equals the
	// inclusive 1-based one.
	for (const Intron& in : g.introns()) out.push_back(TruthIntron{g.names[in.ref], in.start + 1, in.end, in.minus});
	return out;
}

void writeTruth(const SimGenome& g, const SimReads& reads, const std::string& path) {
	std::ofstream out = openOut(path);
	out << "#name\tmate\tref\tpos\tstrand\tcigar\tshortest_piece\ttranscript\n";
	const bool paired = reads.paired();
	for (size_t i = 0; i < reads.mate1.size(); i++) {
		for (int m = 0; m < (paired ? 2 : 1); m++) {
			const SimRead& r = m == 0 ? reads.mate1[i] : reads.mate2[i];
			const ReadTruth& t = r.truth;
			out << r.name << '\t' << (paired ? m + 1 : 0) << '\t' << g.names[t.ref] << '\t' << t.pos + 1 << '\t'
			    << (t.reverse ? '-' : '+') << '\t' << t.cigar << '\t' << t.shortestPiece << '\t'
			    << g.transcripts[t.transcript].name << '\n';
		}
	}
	// Buffered data may fail only when it reaches the file, and the destructor would not report
	// that.
	if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

void writeIntrons(const SimGenome& g, const std::string& path) {
	std::ofstream out = openOut(path);
	out << "#ref\tfirst\tlast\tstrand\tmotif\n";
	for (const Intron& in : g.introns()) {
		const std::string& s = g.seqs[in.ref];
		std::string motif = s.substr(in.start, 2) + s.substr(in.end - 2, 2);
		// A reverse-strand gene reads the intron from its far end: forward CT at the start and AC
		// at the end become GT..AG.
		if (in.minus) motif = reverseComplement(s.substr(in.end - 2, 2)) + reverseComplement(s.substr(in.start, 2));
		out << g.names[in.ref] << '\t' << in.start + 1 << '\t' << in.end << '\t' << (in.minus ? '-' : '+') << '\t'
		    << motif.substr(0, 2) << ".." << motif.substr(2) << '\n';
	}
	if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

namespace {

// Calls row(fields, line number) for each line that is neither blank nor a
// '#' comment; a line of fewer than minFields fields is malformed.
template <typename Row>
void forEachRow(const std::string& path, size_t minFields, Row row) {
	std::ifstream in(path);
	if (!in) throw std::runtime_error("cannot read " + path);
	std::string line;
	size_t n = 0;
	while (std::getline(in, line)) {
		// Counts skipped lines too, so an error names the line's real place in the file.
		n++;
		if (line.empty() || line[0] == '#') continue;
		const std::vector<std::string> f = splitTabs(line);
		if (f.size() < minFields) bad(path, n);
		row(f, n);
	}
}

} // namespace

std::vector<TruthRecord> readTruth(const std::string& path) {
	std::vector<TruthRecord> out;
	// Six columns reach the cigar; the shortest piece and transcript that follow are not read
	// back.
	forEachRow(path, 6, [&](const std::vector<std::string>& f, size_t n) {
		bool ok = true;
		TruthRecord t;
		t.name = f[0];
		const uint64_t mate = parseCount(f[1], ok);
		t.mate = (int)mate;
		t.ref = f[2];
		t.pos = parseCount(f[3], ok);
		t.cigar = f[5];
		// Position 0 is rejected because positions are 1-based.
		if (!ok || mate > 2 || t.pos == 0 || (f[4] != "+" && f[4] != "-") || t.name.empty() || t.cigar.empty()) bad(path, n);
		t.reverse = f[4] == "-";
		out.push_back(t);
	});
	return out;
}

std::vector<TruthIntron> readIntrons(const std::string& path) {
	std::vector<TruthIntron> out;
	forEachRow(path, 4, [&](const std::vector<std::string>& f, size_t n) {
		bool ok = true;
		TruthIntron t;
		t.ref = f[0];
		t.first = parseCount(f[1], ok);
		t.last = parseCount(f[2], ok);
		// A one-base intron, with first equal to last, is accepted.
		if (!ok || t.first == 0 || t.last < t.first || (f[3] != "+" && f[3] != "-")) bad(path, n);
		t.minus = f[3] == "-";
		out.push_back(t);
	});
	return out;
}

} // namespace rnasim
