/*
 * Reads FASTA files into parallel name and sequence lists, going through a file twice when the
 * text is wanted. measureAll first notes the lengths of each record, and parseFasta then reopens
 * the file and fills strings sized from those lengths by index. Both passes must therefore see the
 * same records in the same order.
 */
#include "fasta_lists.h"

#include <cstdio>
#include <iostream>

#include "filebuf.h"

static FILE* openSequenceFile(const std::string& file) {
	FILE* f = fopen(file.c_str(), "r");
	if (f == nullptr) {
		std::cerr << "Could not open sequence file" << std::endl;
		throw 1;
	}
	return f;
}

// Lengths of every record of the file, kept or not.
static void measureAll(const std::string& file, EList<uint64_t>& nameLens,
                       EList<uint64_t>& seqLens) {
	FileBuf fb(openSequenceFile(file));
	while (!fb.eof()) {
		size_t nameLen = 0, seqLen = 0;
		fb.parseFastaRecordLength(nameLen, seqLen, false);
		nameLens.push_back(nameLen);
		seqLens.push_back(seqLen);
	}
	fb.close();
}

void parseFastaLens(const std::string& file, EList<uint64_t>& nameLens, EList<uint64_t>& seqLens) {
	EList<uint64_t> allNames, allSeqs;
	measureAll(file, allNames, allSeqs);
	for (size_t i = 0; i < allSeqs.size(); i++) {
		// Dropping both entries together keeps index i of the two output lists on one record.
		if (allSeqs[i] == 0) continue;
		nameLens.push_back(allNames[i]);
		seqLens.push_back(allSeqs[i]);
	}
}

void parseFasta(const std::string& file, EList<SString<char> >& names, EList<uint64_t>& nameLens,
                EList<SString<char> >& seqs, EList<uint64_t>& seqLens) {
	// Measure first, so each string is created at its final length.
	EList<uint64_t> allNames, allSeqs;
	measureAll(file, allNames, allSeqs);
	FileBuf fb(openSequenceFile(file));
	for (size_t i = 0; i < allSeqs.size() && !fb.eof(); i++) {
		names.expand();
		seqs.expand();
		names.back().resize(allNames[i]);
		seqs.back().resize(allSeqs[i]);
		fb.parseFastaRecord(names.back(), seqs.back(), false);
		// An empty record is still parsed, to move the file past it, and only then taken out, so
		// that i stays in step with the measured lengths.
		if (allSeqs[i] == 0) {
			names.pop_back();
			seqs.pop_back();
			continue;
		}
		nameLens.push_back(allNames[i]);
		seqLens.push_back(allSeqs[i]);
	}
	fb.close();
}

void parseFastas(const EList<std::string>& files, EList<SString<char> >& names,
                 EList<uint64_t>& nameLens, EList<SString<char> >& seqs, EList<uint64_t>& seqLens) {
	for (size_t i = 0; i < files.size(); i++) parseFasta(files[i], names, nameLens, seqs, seqLens);
}
