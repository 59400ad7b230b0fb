#include "sim_files.h"

#include <fstream>
#include <stdexcept>

#include "sim_truth.h"

namespace rnasim {

void writeFasta(const SimGenome& g, const std::string& path) {
	std::ofstream out(path, std::ios::binary);
	if (!out) throw std::runtime_error("cannot write " + path);
	for (size_t r = 0; r < g.seqs.size(); r++) {
		out << '>' << g.names[r] << '\n';
		const std::string& s = g.seqs[r];
		for (size_t i = 0; i < s.size(); i += 60) {
			out.write(s.data() + i, (std::streamsize)std::min<size_t>(60, s.size() - i));
			out << '\n';
		}
	}
	if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

void writeFastq(const std::vector<SimRead>& reads, const std::string& path) {
	std::ofstream out(path, std::ios::binary);
	if (!out) throw std::runtime_error("cannot write " + path);
	for (const SimRead& r : reads) out << '@' << r.name << '\n' << r.seq << "\n+\n" << r.qual << '\n';
	if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

DatasetFiles writeDataset(const SimGenome& g, const SimReads& reads, const std::string& dir) {
	DatasetFiles f;
	f.fasta = dir + "/genome.fa";
	f.truth = dir + "/truth.tsv";
	f.introns = dir + "/introns.tsv";
	writeFasta(g, f.fasta);
	if (reads.paired()) {
		f.reads1 = dir + "/reads_1.fq";
		f.reads2 = dir + "/reads_2.fq";
		writeFastq(reads.mate1, f.reads1);
		writeFastq(reads.mate2, f.reads2);
	} else {
		f.reads1 = dir + "/reads.fq";
		writeFastq(reads.mate1, f.reads1);
	}
	writeTruth(g, reads, f.truth);
	writeIntrons(g, f.introns);
	return f;
}

} // namespace rnasim
