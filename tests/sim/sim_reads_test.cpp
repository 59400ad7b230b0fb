/*
 * Checks simulated reads against the genome they were drawn from, and the dataset files against
 * the data in memory. The central test replays each read's truth CIGAR on the reference and
 * compares the result with the read's bases, so a wrong position, strand or CIGAR shows up as a
 * high mismatch rate. Others check repeatability, the share of reads with short exon pieces and
 * the layout of mates. The last test writes a dataset to a temporary directory, reads it back and
 * removes it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "cigar_blocks.h"
#include "rnaseq_sim.h"
#include "sim_test_util.h"

using namespace rnasim;

namespace {

const SimGenome& genome() {
	static const SimGenome g = sim_test::testGenome(21, 1500000, 3);
	return g;
}

// For paired reads, count is the number of pairs, so the result holds twice as many reads.
SimReads reads(bool paired, uint64_t count = 6000, uint64_t seed = 4) {
	ReadParams p;
	p.seed = seed;
	p.count = count;
	p.paired = paired;
	return simulateReads(genome(), p);
}

// The reference bases the truth CIGAR covers, in read order: the oracle the
// read must match up to its errors, SNPs and inserted bases.
struct Replay {
	std::string refBases;   // aligned reference base per read base, '-' for inserted bases
	uint32_t queryLen = 0;
	std::vector<AlnBlock> blocks;
};

Replay replay(const SimGenome& g, const ReadTruth& t) {
	Replay r;
	const std::string& s = g.seqs[t.ref];
	uint64_t ref = t.pos;
	uint64_t n = 0;
	for (char c : t.cigar) {
		if (isdigit((unsigned char)c)) {
			n = n * 10 + (uint64_t)(c - '0');
			continue;
		}
		if (c == 'M') {
			r.refBases += s.substr(ref, n);
			ref += n;
			r.queryLen += (uint32_t)n;
		} else if (c == 'I') {
			r.refBases += std::string(n, '-');
			r.queryLen += (uint32_t)n;
		} else {
			ref += n;   // D and N
		}
		n = 0;
	}
	// cigarBlocks gets the position counted from 1, so the blocks count from 1 too.
	cigarBlocks(t.pos + 1, t.cigar, r.blocks);
	return r;
}

} // namespace

TEST(SimReads, SameSeedSameReads) {
	const SimReads a = reads(true, 500, 9), b = reads(true, 500, 9), c = reads(true, 500, 10);
	ASSERT_EQ(a.mate1.size(), 500u);
	for (size_t i = 0; i < a.mate1.size(); i++) {
		EXPECT_EQ(a.mate1[i].seq, b.mate1[i].seq);
		EXPECT_EQ(a.mate2[i].qual, b.mate2[i].qual);
		EXPECT_EQ(a.mate1[i].truth.cigar, b.mate1[i].truth.cigar);
	}
	size_t same = 0;
	// Compares reads of seeds 9 and 10 at the same index; a few chance matches are allowed.
	for (size_t i = 0; i < a.mate1.size(); i++) same += a.mate1[i].seq == c.mate1[i].seq;
	EXPECT_LT(same, 10u);
}

TEST(SimReads, TruthReplaysAgainstTheReference) {
	for (bool paired : {false, true}) {
		const SimGenome& g = genome();
		const SimReads r = reads(paired);
		const std::vector<Intron> designed = g.introns();
		size_t bases = 0, mism = 0, spliced = 0, indels = 0;
		size_t headMism = 0, tailMism = 0;
		for (int m = 0; m < (paired ? 2 : 1); m++) {
			for (const SimRead& read : m == 0 ? r.mate1 : r.mate2) {
				ASSERT_EQ(read.seq.size(), 100u);
				ASSERT_EQ(read.qual.size(), 100u);
				const Replay rp = replay(g, read.truth);
				// Guards the loop below, which reads refBases at each of the 100 positions.
				ASSERT_EQ(rp.queryLen, 100u) << read.name << " " << read.truth.cigar;
				// Reverse reads are turned back to the forward strand, the direction in which the
				// replay collected its bases.
				std::string fwd = read.truth.reverse ? reverseComplement(read.seq) : read.seq;
				for (size_t i = 0; i < fwd.size(); i++) {
					// An inserted base has no reference base to compare with and counts neither as
					// a mismatch nor in the total.
					if (rp.refBases[i] == '-') continue;
					const bool x = fwd[i] != rp.refBases[i];
					mism += x;
					bases++;
					// Sequencing order runs backwards along the reference for reverse reads.
					const size_t cycle = read.truth.reverse ? fwd.size() - 1 - i : i;
					// Both windows are 20 cycles wide, so their mismatch counts can be compared
					// directly.
					if (cycle < 20) headMism += x;
					if (cycle >= 80) tailMism += x;
				}
				indels += read.truth.cigar.find_first_of("ID") != std::string::npos;
				if (rp.blocks.size() > 1) spliced++;
				for (size_t b = 1; b < rp.blocks.size(); b++) {
					// Converts the gap between two blocks to a 0-based half-open intron. For
					// blocks 101-105 and 405-501, with ends exclusive, it is 104 to 404, or 300
					// bases. The strand is a placeholder that the search below does not compare.
					const Intron in{read.truth.ref, rp.blocks[b - 1].end - 1, rp.blocks[b].start - 1, false};
					const bool known = std::any_of(designed.begin(), designed.end(), [&](const Intron& d) {
						return d.ref == in.ref && d.start == in.start && d.end == in.end;
					});
					EXPECT_TRUE(known) << read.name << " " << read.truth.cigar;
				}
				// The simulator stores this value itself; here it must agree with what its CIGAR
				// gives.
				EXPECT_EQ(read.truth.shortestPiece, shortestPiece(rp.blocks));
			}
		}
		const double rate = (double)mism / (double)bases;
		EXPECT_GT(rate, 0.002) << "errors and SNPs";
		EXPECT_LT(rate, 0.02);
		EXPECT_GT(tailMism, 2 * headMism) << "errors rise toward the 3' end";
		// Dividing the bases by 100 gives roughly the number of reads, so more than one read in
		// 200 must carry an indel, and on the next line more than one in five must be spliced. For
		// 6000 reads that is about 30 and 1200.
		EXPECT_GT(indels, bases / 100 / 200);
		EXPECT_GT(spliced, bases / 100 / 5);
	}
}

// These are the reads that are hardest to splice, so the sample needs enough of them. The counts
// overlap: a shortest piece of 4 bases adds to both upTo5 and upTo20.
TEST(SimReads, ShortEndPiecesAreWellRepresented) {
	const SimReads r = reads(false, 8000);
	size_t spliced = 0, upTo5 = 0, upTo20 = 0;
	for (const SimRead& read : r.mate1) {
		if (read.truth.cigar.find('N') == std::string::npos) continue;
		spliced++;
		upTo5 += read.truth.shortestPiece <= 5;
		upTo20 += read.truth.shortestPiece <= 20;
	}
	ASSERT_GT(spliced, 1000u);
	EXPECT_GT(upTo5, spliced / 30);
	EXPECT_GT(upTo20, spliced / 5);
}

TEST(SimReads, MatesFaceEachOtherOnOneTranscript) {
	const SimReads r = reads(true, 3000);
	ASSERT_EQ(r.mate1.size(), r.mate2.size());
	size_t mate1Reverse = 0;
	for (size_t i = 0; i < r.mate1.size(); i++) {
		const ReadTruth& a = r.mate1[i].truth;
		const ReadTruth& b = r.mate2[i].truth;
		EXPECT_EQ(r.mate1[i].name, r.mate2[i].name);
		EXPECT_EQ(a.transcript, b.transcript);
		EXPECT_NE(a.reverse, b.reverse);
		mate1Reverse += a.reverse;
		// The strands differ, so exactly one mate is forward, and that one has to start at or
		// before the reverse mate. Transcripts from either strand must satisfy this.
		const ReadTruth& left = a.reverse ? b : a;
		const ReadTruth& right = a.reverse ? a : b;
		EXPECT_LE(left.pos, right.pos) << r.mate1[i].name;
	}
	// Between 40 and 60 percent of the 3000 pairs have mate 1 on the reverse strand.
	EXPECT_GT(mate1Reverse, 1200u);
	EXPECT_LT(mate1Reverse, 1800u);
}

TEST(SimFiles, DatasetRoundTrips) {
	const SimGenome g = sim_test::testGenome(8, 300000, 3);
	ReadParams rp;
	rp.count = 300;
	rp.paired = true;
	const SimReads r = simulateReads(g, rp);
	// mkdtemp replaces the X characters in place, so this has to be a writable array.
	char tmpl[] = "/tmp/rnasim_files_XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	const std::string dir = tmpl;
	const DatasetFiles f = writeDataset(g, r, dir);

	const std::vector<TruthRecord> want = truthRecords(g, r), got = readTruth(f.truth);
	ASSERT_EQ(got.size(), want.size());
	for (size_t i = 0; i < got.size(); i++) {
		EXPECT_EQ(got[i].name, want[i].name);
		EXPECT_EQ(got[i].mate, want[i].mate);
		EXPECT_EQ(got[i].ref, want[i].ref);
		EXPECT_EQ(got[i].pos, want[i].pos);
		EXPECT_EQ(got[i].reverse, want[i].reverse);
		EXPECT_EQ(got[i].cigar, want[i].cigar);
	}
	const std::vector<TruthIntron> wi = truthIntrons(g), gi = readIntrons(f.introns);
	ASSERT_EQ(gi.size(), wi.size());
	for (size_t i = 0; i < gi.size(); i++) {
		EXPECT_EQ(gi[i].ref, wi[i].ref);
		EXPECT_EQ(gi[i].first, wi[i].first);
		EXPECT_EQ(gi[i].last, wi[i].last);
	}

	// FASTA holds the sequences; FASTQ the reads in order.
	std::ifstream fa(f.fasta);
	std::string line, seq;
	std::vector<std::string> seqs;
	while (std::getline(fa, line)) {
		if (line[0] == '>') {
			// A header opens a new, empty sequence, and the lines after it are joined until the
			// next header, undoing the line wrapping.
			seqs.emplace_back();
			continue;
		}
		EXPECT_LE(line.size(), 60u);
		seqs.back() += line;
	}
	EXPECT_EQ(seqs, g.seqs);
	std::ifstream fq(f.reads2);
	for (const SimRead& read : r.mate2) {
		std::string h, s, plus, q;
		ASSERT_TRUE(std::getline(fq, h) && std::getline(fq, s) && std::getline(fq, plus) && std::getline(fq, q));
		EXPECT_EQ(h, "@" + read.name);
		EXPECT_EQ(s, read.seq);
		EXPECT_EQ(q, read.qual);
	}

	// A malformed truth line stops the reader with the file and line named.
	{
		std::ofstream bad(dir + "/bad.tsv");
		bad << "#header\nr1\t0\tchr1\t10\t+\t100M\t100\tG1.1\nr2\t0\tchr1\tten\t+\t100M\n";
	}
	// Catches the exception by hand because the message has to be checked, not only the type.
	try {
		readTruth(dir + "/bad.tsv");
		ADD_FAILURE() << "no error";
	} catch (const std::runtime_error& e) {
		EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
	}
	EXPECT_THROW(readIntrons(dir + "/missing.tsv"), std::runtime_error);
	// rmdir removes only an empty directory, so a new file written by writeDataset has to be added
	// to this list.
	for (const char* name : {"/genome.fa", "/reads_1.fq", "/reads_2.fq", "/truth.tsv", "/introns.tsv", "/bad.tsv"}) {
		std::remove((dir + name).c_str());
	}
	rmdir(dir.c_str());
}
