// Walks a CIGAR string and an MD:Z value back over the reference and the
// read, shared by the tests of every stage that produces alignments.
#ifndef TOVRA_TESTS_CIGAR_WALK_CHECK_H_
#define TOVRA_TESTS_CIGAR_WALK_CHECK_H_

#include <cctype>
#include <cstddef>
#include <string>

// Walks CIGAR and MD:Z against the reference and the read; returns the
// number of edits (mismatches, inserted and deleted bases) they imply, or -1
// when they are inconsistent.
inline int checkAgainstReference(const std::string& ref, size_t refStart,
                                 const std::string& read, const std::string& cigar,
                                 const std::string& mdz, std::string& why) {
	// Columns of M and D in reference order from CIGAR, with read bases.
	std::string mdRef;        // reference bases of M and D columns
	std::string mdKind;       // 'M' or 'D' per such column
	std::string mdRead;       // read base for M, '-' for D
	size_t rf = refStart, rd = 0;
	int edits = 0;
	for (size_t i = 0; i < cigar.size();) {
		size_t n = 0;
		while (isdigit(cigar[i])) n = n * 10 + (cigar[i++] - '0');
		char op = cigar[i++];
		for (size_t k = 0; k < n; k++) {
			switch (op) {
				case 'S': rd++; break;
				case 'M': mdRef += ref[rf]; mdKind += 'M'; mdRead += read[rd]; rf++; rd++; break;
				case 'I': rd++; edits++; break;
				case 'D': mdRef += ref[rf]; mdKind += 'D'; mdRead += '-'; rf++; edits++; break;
				case 'N': rf++; break;
				default: why = "bad op"; return -1;
			}
		}
	}
	if (rd != read.size()) { why = "CIGAR read length"; return -1; }
	// MD:Z must spell the reference of the M and D columns and mark exactly
	// the mismatching M columns.
	size_t col = 0;
	for (size_t i = 0; i < mdz.size();) {
		if (isdigit(mdz[i])) {
			size_t n = 0;
			while (i < mdz.size() && isdigit(mdz[i])) n = n * 10 + (mdz[i++] - '0');
			for (size_t k = 0; k < n; k++, col++) {
				if (col >= mdKind.size() || mdKind[col] != 'M' || mdRead[col] != mdRef[col]) {
					why = "MD match run"; return -1;
				}
			}
		} else if (mdz[i] == '^') {
			i++;
			while (i < mdz.size() && isalpha(mdz[i])) {
				if (col >= mdKind.size() || mdKind[col] != 'D' || mdz[i] != mdRef[col]) {
					why = "MD deletion"; return -1;
				}
				i++; col++;
			}
		} else {
			if (col >= mdKind.size() || mdKind[col] != 'M' || mdz[i] != mdRef[col] ||
			    mdRead[col] == mdRef[col]) {
				why = "MD mismatch"; return -1;
			}
			edits++;
			i++; col++;
		}
	}
	if (col != mdKind.size()) { why = "MD length"; return -1; }
	return edits;
}


#endif  // TOVRA_TESTS_CIGAR_WALK_CHECK_H_
