/*
 * Scans FASTA inputs into records and, when an output name is given, stores the records in one
 * file and their packed bases in another. The scan itself streams the bases through
 * BitpairOutFileBuf, while the records are written after it, once their count is known.
 */
#include "ref_write.h"

#include <cerrno>
#include <fstream>
#include <iostream>

#include "bitpair_out.h"
#include "system_reason.h"
#include "word_io.h"

std::pair<uint64_t, uint64_t> szsFromFasta(EList<FileBuf*>& is, const std::string& outfile,
                                           bool bigEndian, const RefReadInParams& readParams,
                                           EList<RefRecord>& szs, bool sanity) {
	(void)sanity;
	RefReadInParams parms = readParams;
	std::pair<uint64_t, uint64_t> sztot(0, 0);
	int numSeqs = 0;
	if (outfile.empty()) return fastaRefReadSizes(is, szs, parms, nullptr, numSeqs);

	const std::string name3 = outfile + ".3.zr2";
	const std::string name4 = outfile + ".4.zr2";
	std::ofstream fout3;
	openIndexFileForWriting(fout3, name3);
	BitpairOutFileBuf bpout(name4.c_str());
	// The reader takes this word as the byte-order mark: it sees 1 or 0x01000000.
	writeU32(fout3, 1, bigEndian);
	// The files always hold nucleotides; in colour reading the records
	// returned are those of a second, colour scan.
	const bool color = parms.color;
	parms.color = false;
	sztot = fastaRefReadSizes(is, szs, parms, &bpout, numSeqs);
	writeU32(fout3, (uint32_t)szs.size(), bigEndian);
	for (size_t i = 0; i < szs.size(); i++) szs[i].write(fout3, bigEndian);
	// The first scan left the inputs rewound, so they can be read again; szs is emptied because
	// the scan appends.
	if (color) {
		szs.clear();
		parms.color = true;
		numSeqs = 0;
		sztot = fastaRefReadSizes(is, szs, parms, nullptr, numSeqs);
	}
	if (sztot.first == 0) {
		std::cerr << "Error: No unambiguous stretches of characters in the input.  Aborting..."
		          << std::endl;
		throw 1;
	}
	// Closed explicitly because the destructor drops codes still in the buffer.
	bpout.close();
	fout3.close();
	if (fout3.fail()) {
		std::cerr << "Error writing to the reference index file " << name3 << std::endl;
		throw 1;
	}
	return sztot;
}

void openIndexFileForWriting(std::ofstream& out, const std::string& name) {
	// Cleared so that a stale error is not reported as the reason.
	errno = 0;
	out.open(name.c_str(), std::ios::binary | std::ios::out | std::ios::trunc);
	if (!out.good()) {
		const int err = errno;
		std::cerr << "Could not open index file for writing: \"" << name << "\"" << systemReason(err)
		          << std::endl
		          << "Please make sure the directory exists and that permissions allow writing by"
		          << std::endl
		          << "Zorlen." << std::endl;
		throw 1;
	}
}
