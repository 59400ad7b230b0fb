// The read-source factory: the source of each read format, and the paired
// source of a run built from the input lists of the command line. The only
// file of the input stage that knows every format.
#include <iostream>

#include "pat.h"
#include "pat_cmdline.h"
#include "pat_fasta.h"
#include "pat_fasta_sample.h"
#include "pat_fastq.h"
#include "pat_qseq.h"
#include "pat_raw.h"
#include "pat_tab.h"

// Maps the format code to its reader class; both tabbed formats share one class and differ only in
// the flag passed. An unknown code prints a message and throws 1, so the result is never null.
PatternSource* PatternSource::patsrcFromStrings(const PatternParams& p, const EList<std::string>& inputs) {
	switch (p.format) {
	case PAT_FASTA: return new FastaPatternSource(inputs, p);
	case PAT_FASTA_CONT: return new FastaContinuousPatternSource(inputs, p);
	case PAT_FASTQ: return new FastqPatternSource(inputs, p);
	case PAT_TAB5: return new TabbedPatternSource(inputs, p, false);
	case PAT_TAB6: return new TabbedPatternSource(inputs, p, true);
	case PAT_RAW: return new RawPatternSource(inputs, p);
	case PAT_CMDLINE: return new VectorPatternSource(inputs, p);
	case PAT_QSEQ: return new QseqPatternSource(inputs, p);
	default:
		std::cerr << "Internal error; bad patsrc format: " << p.format << std::endl;
		throw 1;
	}
}

namespace {

// Appends one source per file (fileParallel) or one over the whole list to
// dst, and a null partner entry to partner for each when given.
void addSources(const EList<std::string>& inputs, const PatternParams& p, EList<PatternSource*>& dst,
                EList<PatternSource*>* partner) {
	// Three files give three sources with fileParallel and a single source without it. An empty
	// list adds nothing in either case.
	if (p.fileParallel) {
		for (size_t i = 0; i < inputs.size(); i++) {
			EList<std::string> one;
			one.push_back(inputs[i]);
			dst.push_back(PatternSource::patsrcFromStrings(p, one));
			// The null keeps both lists at the same length, so that index i means the same input
			// in each and marks it as having no mate.
			if (partner != nullptr) partner->push_back(nullptr);
		}
	} else if (!inputs.empty()) {
		dst.push_back(PatternSource::patsrcFromStrings(p, inputs));
		if (partner != nullptr) partner->push_back(nullptr);
	}
}

// Frees the sources and then the list itself. Null partner entries need no check, since deleting a
// null pointer does nothing.
void deleteSources(EList<PatternSource*>* l) {
	for (size_t i = 0; i < l->size(); i++) delete (*l)[i];
	delete l;
}

void warnNotRead(const EList<std::string>& inputs, const char* why) {
	for (size_t i = 0; i < inputs.size(); i++) {
		std::cerr << "Warning: read input \"" << inputs[i] << "\" is not read: " << why << std::endl;
	}
}

}  // namespace

// Collects the sources in three heap lists, then passes on either ab alone or a together with b,
// after freeing what the chosen pair source does not use.
PairedPatternSource* PairedPatternSource::setupPatternSources(
    const EList<std::string>& singles, const EList<std::string>& mates1,
    const EList<std::string>& mates2, const EList<std::string>& mates12,
    const EList<std::string>& qualities, const EList<std::string>& qualities1,
    const EList<std::string>& qualities2, const PatternParams& p, bool verbose) {
	(void)verbose;
	const char* noQualFiles = "qualities are taken from the read files";
	warnNotRead(qualities, noQualFiles);
	warnNotRead(qualities1, noQualFiles);
	warnNotRead(qualities2, noQualFiles);
	EList<PatternSource*>* a = new EList<PatternSource*>();
	EList<PatternSource*>* b = new EList<PatternSource*>();
	EList<PatternSource*>* ab = new EList<PatternSource*>();
	try {
		if (!mates12.empty()) {
			const char* why = "pairs given with --12, --tab5 or --tab6 are read alone";
			warnNotRead(mates1, why);
			warnNotRead(mates2, why);
			warnNotRead(singles, why);
			addSources(mates12, p, *ab, nullptr);
			deleteSources(a);
			deleteSources(b);
			// Cleared because the constructor below may still throw, and the handler would
			// otherwise free these lists a second time.
			a = b = nullptr;
			return new PairedSoloPatternSource(ab, p);
		}
		addSources(mates1, p, *a, nullptr);
		addSources(mates2, p, *b, nullptr);
		// Mates are joined by position, so entry i of a must be the partner of entry i of b before
		// any unpaired source is added.
		assert_eq(a->size(), b->size());
		// Unpaired sources go last because ids follow list order, mates first. With fileParallel,
		// two mate file pairs and one single file give three entries in a, and two sources and a
		// null in b.
		addSources(singles, p, *a, b);
		deleteSources(ab);
		ab = nullptr;
		return new PairedDualPatternSource(a, b, p);
	} catch (...) {
		// Only lists still owned here are non-null. The bare throw then passes the same error on
		// to the caller.
		if (a != nullptr) deleteSources(a);
		if (b != nullptr) deleteSources(b);
		if (ab != nullptr) deleteSources(ab);
		throw;
	}
}
