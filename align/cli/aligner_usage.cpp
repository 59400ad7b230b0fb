/*
 * Prints the help screen and a plain table of the accepted options. The screen is built from
 * literal text through three small layout helpers that differ in column width and indent. The
 * wrapper setting steers it: one exact value adds text and changes the tool name, and an empty one
 * adds a warning at the end. The option table is instead read from the getopt tables, so it
 * follows changes there, while the help text and the defaults it quotes must be edited by hand.
 * Options have to be parsed far enough for wrapper to be set before the screen is printed.
 */
#include "aligner_usage.h"

#include <cstring>
#include <iostream>
#include <string>

#include "aligner_opt_table.h"
#include "aligner_opts.h"
#include "version.h"

// Shown in the first line of the usage screen; the text is fixed when the program is built.
const char* tovra_version = TOVRA_VERSION;

// Two spaces, the option padded to width (or followed by one blank when it
// fills the column), the description.
static void optLine(std::ostream& out, const char* opt, const char* desc, size_t width = 19, const char* indent = "  ") {
	std::string col(opt);
	// With the width of 19, "-p/--threads <int>" has 18 characters and gets one blank.
	// "--non-deterministic" has exactly 19 and takes the other branch, so its description starts
	// one column further right, but the two texts never run together.
	if (col.length() < width) {
		col.append(width - col.length(), ' ');
	} else {
		col += ' ';
	}
	out << indent << col << desc << std::endl;
}

// Uses a column of 23 and an indent of three blanks, because "--very-sensitive-local" has 22
// characters and still needs a blank after it.
static void presetLine(std::ostream& out, const char* opt, const char* same) {
	optLine(out, opt, same, 23, "   ");
}

// The splicing options have the longest names: "--novel-splicesite-outfile <path>" takes 33
// characters, so a column of 35 keeps the descriptions aligned.
static void spliceLine(std::ostream& out, const char* opt, const char* desc) {
	optLine(out, opt, desc, 35);
}

void printUsage(std::ostream& out) {
	// Only this exact value counts as wrapped. Another non-empty value gives the plain screen
	// under the name tovra-align, yet still suppresses the closing warning.
	const bool wrapped = wrapper == "basic-0";
	const char* tool = wrapped ? "tovra" : "tovra-align";
	// Shared by the three input arguments below and printed only in wrapped mode. Its leading
	// blanks place it beneath their descriptions.
	const char* gz = "             Could be gzip'ed (extension: .gz) or bzip2'ed (extension: .bz2).";
	out << "TOVRA version " << tovra_version << std::endl
	    << "Usage: " << std::endl
	    << "  " << tool << " [options]* -x <zr2-idx> {-1 <m1> -2 <m2> | -U <r>} [-S <sam>]" << std::endl
	    << std::endl
	    << "  <zr2-idx>  Index filename prefix (minus trailing .X.zr2)." << std::endl
	    << "  <m1>       Files with #1 mates, paired with files in <m2>." << std::endl;
	if (wrapped) out << gz << std::endl;
	out << "  <m2>       Files with #2 mates, paired with files in <m1>." << std::endl;
	if (wrapped) out << gz << std::endl;
	out << "  <r>        Files with unpaired reads." << std::endl;
	if (wrapped) out << gz << std::endl;
	out << "  <sam>      File for SAM output (default: stdout)" << std::endl
	    << std::endl
	    << "  <m1>, <m2>, <r> can be comma-separated lists (no whitespace) and can be" << std::endl
	    << "  specified many times.  E.g. '-U file1.fq,file2.fq -U file3.fq'." << std::endl
	    << std::endl
	    << "Options (defaults in parentheses):" << std::endl
	    << std::endl;

	// Of the format options listed here, -q is the default and matches format 3 in resetOptions.
	out << " Input:" << std::endl;
	optLine(out, "-q", "query input files are FASTQ .fq/.fastq (default)");
	optLine(out, "--qseq", "query input files are in Illumina's QSEQ format");
	optLine(out, "-f", "query input files are (multi-)FASTA .fa/.mfa");
	optLine(out, "-r", "query input files are raw one-sequence-per-line");
	optLine(out, "-c", "<m1>, <m2>, <r> are sequences themselves, not files");
	optLine(out, "-s/--skip <int>", "skip the first <int> reads/pairs in the input (none)");
	// The number counts reads after the skipped ones, because parseOptions adds the skip count to
	// this limit.
	optLine(out, "-u/--upto <int>", "stop after first <int> reads/pairs (no limit)");
	optLine(out, "-5/--trim5 <int>", "trim <int> bases from 5'/left end of reads (0)");
	optLine(out, "-3/--trim3 <int>", "trim <int> bases from 3'/right end of reads (0)");
	optLine(out, "--phred33", "qualities are Phred+33 (default)");
	optLine(out, "--phred64", "qualities are Phred+64");
	optLine(out, "--int-quals", "qualities encoded as space-delimited integers");
	out << std::endl;

	// Each row spells a preset out as the single options it stands for. The rows are literals and
	// are not taken from the preset code, so a changed preset needs its row changed as well.
	out << " Presets:                 Same as:" << std::endl;
	out << "  For --end-to-end:" << std::endl;
	presetLine(out, "--very-fast", "-D 5 -R 1 -N 0 -L 22 -i S,0,2.50");
	presetLine(out, "--fast", "-D 10 -R 2 -N 0 -L 22 -i S,0,2.50");
	presetLine(out, "--sensitive", "-D 15 -R 2 -N 0 -L 22 -i S,1,1.15 (default)");
	presetLine(out, "--very-sensitive", "-D 20 -R 3 -N 0 -L 20 -i S,1,0.50");
	out << std::endl;
	// The same four effort levels with other seed lengths and intervals. The heading is needed
	// because the defaults differ by mode: --sensitive above, --sensitive-local here.
	out << "  For --local:" << std::endl;
	presetLine(out, "--very-fast-local", "-D 5 -R 1 -N 0 -L 25 -i S,1,2.00");
	presetLine(out, "--fast-local", "-D 10 -R 2 -N 0 -L 22 -i S,1,1.75");
	presetLine(out, "--sensitive-local", "-D 15 -R 2 -N 0 -L 20 -i S,1,0.75 (default)");
	presetLine(out, "--very-sensitive-local", "-D 20 -R 3 -N 0 -L 20 -i S,1,0.50");
	out << std::endl;

	out << " Alignment:" << std::endl;
	optLine(out, "-N <int>", "max # mismatches in seed alignment; can be 0 or 1 (0)");
	// The lower bound is enforced by parseOptions, which stops the run on a seed length below 1.
	optLine(out, "-L <int>", "length of seed substrings; must be >0, <=32 (22)");
	optLine(out, "-i <func>", "interval between seed substrings w/r/t read len (S,1,1.15)");
	optLine(out, "--n-ceil <func>", "func for max # non-A/C/G/Ts permitted in aln (L,0,0.15)");
	optLine(out, "--dpad <int>", "include <int> extra ref chars on sides of DP table (15)");
	optLine(out, "--gbar <int>", "disallow gaps within <int> nucs of read extremes (4)");
	optLine(out, "--ignore-quals", "treat all quality values as 30 on Phred scale (off)");
	optLine(out, "--nofw", "do not align forward (original) version of read (off)");
	optLine(out, "--norc", "do not align reverse-complement version of read (off)");
	out << std::endl;

	// These rows go through spliceLine, so their descriptions start 16 columns further right than
	// those of the sections around them.
	out << " Spliced Alignment:" << std::endl;
	spliceLine(out, "--pen-cansplice <int>", "penalty for a canonical splice site (0)");
	spliceLine(out, "--pen-noncansplice <int>", "penalty for a non-canonical splice site (3)");
	spliceLine(out, "--pen-intronlen <func>", "penalty for long introns (G,-8,1)");
	spliceLine(out, "--known-splicesite-infile <path>", "provide a list of known splice sites");
	spliceLine(out, "--novel-splicesite-outfile <path>", "report a list of splice sites");
	spliceLine(out, "--novel-splicesite-infile <path>", "provide a list of novel splice sites");
	spliceLine(out, "--no-temp-splicesite", "disable the use of splice sites found during the run");
	spliceLine(out, "--no-spliced-alignment", "disable spliced alignment");
	spliceLine(out, "--rna-strandness <string>", "strand of the reads: F, R, FR or RF (unstranded)");
	out << std::endl;

	// The penalties in parentheses repeat the values of resetOptions: 6 for a mismatch, 1 for an
	// N, and 5 and 3 for opening and extending a gap on either side.
	out << " Scoring:" << std::endl;
	optLine(out, "--ma <int>", "match bonus (0 for --end-to-end, 2 for --local)");
	optLine(out, "--mp <int>", "max penalty for mismatch; lower qual = lower penalty (6)");
	optLine(out, "--np <int>", "penalty for non-A/C/G/Ts in read/ref (1)");
	optLine(out, "--rdg <int>,<int>", "read gap open, extend penalties (5,3)");
	optLine(out, "--rfg <int>,<int>", "reference gap open, extend penalties (5,3)");
	optLine(out, "--score-min <func>", "min acceptable alignment score w/r/t read length");
	// An empty option name is padded to 19 blanks, which makes this row continue the description
	// above it.
	optLine(out, "", "(G,0,10 for local, C,-18 for end-to-end)");
	out << std::endl;

	out << " Reporting:" << std::endl;
	// The 5 repeats the default of khits.
	optLine(out, "-k <int>", "report up to <int> alns per read; MAPQ not meaningful (5)");
	out << "   OR" << std::endl;
	optLine(out, "-a/--all", "report all alignments; very slow, MAPQ not meaningful");
	out << std::endl;

	out << " Effort:" << std::endl;
	// One number sets three streak limits in parseOptions, each 15 by default.
	optLine(out, "-D <int>", "give up extending after <int> failed extends in a row (15)");
	optLine(out, "-R <int>", "for reads w/ repetitive seeds, try <int> sets of seeds (2)");
	out << std::endl;

	out << " Paired-end:" << std::endl;
	// The limits 0 and 500 repeat gMinInsert and gMaxInsert.
	optLine(out, "-I/--minins <int>", "minimum fragment length (0)");
	optLine(out, "-X/--maxins <int>", "maximum fragment length (500)");
	optLine(out, "--fr/--rf/--ff", "-1, -2 mates align fw/rev, rev/fw, fw/fw (--fr)");
	optLine(out, "--no-mixed", "suppress unpaired alignments for paired reads");
	optLine(out, "--no-discordant", "suppress discordant alignments for paired reads");
	optLine(out, "--no-dovetail", "not concordant when mates extend past each other");
	optLine(out, "--no-contain", "not concordant when one mate alignment contains other");
	optLine(out, "--no-overlap", "not concordant when mates overlap at all");
	out << std::endl;

	out << " Output:" << std::endl;
	optLine(out, "-t/--time", "print wall-clock time taken by search phases");
	// These options appear only in wrapped mode, so a direct run does not advertise them. Their
	// column of 22 moves the descriptions three places to the right of the other rows.
	if (wrapped) {
		optLine(out, "--un <path>", "write unpaired reads that didn't align to <path>", 22);
		optLine(out, "--al <path>", "write unpaired reads that aligned at least once to <path>", 22);
		optLine(out, "--un-conc <path>", "write pairs that didn't align concordantly to <path>", 22);
		optLine(out, "--al-conc <path>", "write pairs that aligned concordantly at least once to <path>", 22);
		out << "  (Note: for --un, --al, --un-conc, or --al-conc, add '-gz' to the option name, e.g." << std::endl
		    << "  --un-gz <path>, to gzip compress output, or add '-bz2' to bzip2 compress output.)" << std::endl;
	}
	optLine(out, "--quiet", "print nothing to stderr except serious errors");
	optLine(out, "--met-file <path>", "send metrics to file at <path> (off)");
	optLine(out, "--met-stderr", "send metrics to stderr (off)");
	optLine(out, "--met <int>", "report internal counters & metrics every <int> secs (1)");
	optLine(out, "--no-head", "suppress header lines, i.e. lines starting with @");
	optLine(out, "--no-sq", "suppress @SQ header lines");
	optLine(out, "--rg-id <text>", "set read group id, reflected in @RG line and RG:Z: opt field");
	optLine(out, "--rg <text>", "add <text> (\"lab:value\") to @RG line of SAM header.");
	// Spaced by hand to sit under the descriptions, two for the indent and 19 for the column. It
	// states the same rule as the warning in parseOptions about --rg without --rg-id.
	out << "                     Note: @RG line only printed when --rg-id is set." << std::endl;
	optLine(out, "--omit-sec-seq", "put '*' in SEQ and QUAL fields for secondary alignments.");
	out << std::endl;

	out << " Performance:" << std::endl;
	// The 1 repeats the default of nthreads.
	optLine(out, "-p/--threads <int>", "number of alignment threads to launch (1)");
	optLine(out, "--reorder", "force SAM output order to match order of input reads");
	optLine(out, "--mm", "use memory-mapped I/O for index; many 'zorlen's can share");
	out << std::endl;

	out << " Other:" << std::endl;
	optLine(out, "--qc-filter", "filter out reads that are bad according to QSEQ filter");
	optLine(out, "--seed <int>", "seed for random number generator (0)");
	optLine(out, "--non-deterministic", "seed rand. gen. arbitrarily instead of using read attributes");
	optLine(out, "--version", "print version information and quit");
	optLine(out, "-h/--help", "print this usage message");

	// Goes to standard error whatever stream was passed in, so help text sent to a file or a pipe
	// does not contain it.
	if (wrapper.empty()) {
		std::cerr << std::endl
		          << "*** Warning ***" << std::endl
		          << "'tovra-align' was run directly.  It is recommended that you run the wrapper script 'tovra' instead."
		          << std::endl
		          << std::endl;
	}
}

// Gives one line per option, the name, a tab and 0 or 1, so that a script can learn which options
// take a value without knowing the tables.
void printArgDesc(std::ostream& out) {
	// The count must leave out the all-zero entry that closes a getopt_long table, since its name
	// is a null pointer and must not be streamed.
	for (int i = 0; i < numLongOptions; i++) {
		// Required and optional arguments both print 1; only no_argument prints 0.
		out << long_options[i].name << "\t" << (long_options[i].has_arg == no_argument ? 0 : 1) << std::endl;
	}
	const size_t n = strlen(short_options);
	for (size_t i = 0; i < n; i++) {
		// A colon is no option but marks the letter before it as taking an argument, so it gets no
		// line of its own.
		if (short_options[i] == ':') continue;
		// For a string such as "ab:c" this prints a with 0, b with 1 and c with 0. The bound on i
		// + 1 keeps the look-ahead within the string at the last letter.
		std::cout << short_options[i] << "\t" << (i + 1 < n && short_options[i + 1] == ':' ? 1 : 0) << std::endl;
	}
}
