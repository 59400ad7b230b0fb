// Extreme option values through the aligner: each either ends the run at
// once with status 1 and a message naming the setting, or is accepted and
// the run finishes (the suite's timeout catches a hang), in the checked
// build without a sanitizer report.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "align_cli_util.h"

using namespace aligncli;

namespace {

const std::string kUnpaired = "-U " + kDemo + "/reads_1.fq";
const std::string kPaired = "-1 " + kDemo + "/reads_1.fq -2 " + kDemo + "/reads_2.fq";
// A run of the demo reads takes well under a second; a run still going
// after this long is a hang.
const int kRunSeconds = 60;

class AbsurdValues : public DemoIndexSuite {
protected:
	static Outcome align(const std::string& args) {
		return scratch_->align("-x idx " + args + " -S o.sam", kRunSeconds);
	}
	static std::string sam() { return readAll(path("o.sam")); }

	// The status of a run and its peak resident memory in kB: wait4 reports
	// the largest of the processes the shell started, the aligner among them.
	static std::pair<int, long> peakKb(const std::string& args) {
		const std::string cmd = "cd '" + scratch_->dir() + "' && exec timeout -k 10 " +
		                        std::to_string(kRunSeconds) + " '" + kAlign + "' -x idx " + args +
		                        " -S o.sam > stdout.txt 2> stderr.txt";
		const pid_t pid = fork();
		if (pid == 0) {
			execl("/bin/sh", "sh", "-c", cmd.c_str(), (char*)nullptr);
			_exit(127);
		}
		int st = 0;
		struct rusage ru = {};
		if (pid < 0 || wait4(pid, &st, 0, &ru) != pid) return {-1, 0};
		return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, ru.ru_maxrss};
	}
};

// SAM integer tags (AS:i, XS:i, YS:i, ...) are 32-bit: a larger value makes
// the record unreadable to SAM readers.
bool integerTagsFit32Bits(const std::string& record) {
	size_t at = 0;
	while ((at = record.find(":i:", at)) != std::string::npos) {
		at += 3;
		const size_t end = record.find('\t', at);
		const long long v = std::stoll(record.substr(at, end - at));
		if (v < -2147483648LL || v > 2147483647LL) return false;
	}
	return true;
}

}  // namespace

// Scores and penalties at the ends of their ranges. The gap budgets were
// once counted one gap at a time (a run of 60 reads took a minute at a
// match bonus of 10^8), and sums and differences of such values overflowed.
TEST_F(AbsurdValues, ExtremeScoringValuesFinish) {
	const char* cases[] = {
	    "--local --ma 32768",
	    "--score-min L,-2000000000,-2000000000",
	    "--score-min L,-1e300,-1e300",
	    "--local --score-min L,-1e300,-1e300 --ma 32768",
	    "--mapq-v 1 --score-min L,-1e300,-1e300",
	    "--mapq-v 3 --score-min L,-1e300,-1e300",
	    "--rdg 1073741824,1073741823 --rfg 1073741823,1073741824",
	    "--mp 2147483647,1",
	    "--local --ma 32768 --mp 2147483647,2147483647 --np 2147483647",
	    "--pen-cansplice 2147483647 --pen-intronlen G,1e300,1e300",
	    "--pen-noncansplice 2147483647 --pen-intronlen G,1e300,1e300",
	};
	for (const char* c : cases) {
		for (const std::string& reads : {kUnpaired, kPaired}) {
			Outcome r = align(reads + " " + c);
			EXPECT_EQ(0, r.status) << c << " " << reads << "\n" << r.err;
			const std::vector<std::string> recs = records(sam());
			EXPECT_EQ(reads == kPaired ? 120u : 60u, recs.size()) << c << " " << reads;
			for (const std::string& rec : recs) {
				EXPECT_TRUE(integerTagsFit32Bits(rec)) << c << " " << reads << "\n" << rec;
			}
		}
	}
}

// What the run refuses: a match bonus whose perfect score of the longest
// read passes SAM's 32-bit scores, gap penalties whose first position (open
// plus extension) passes the int range, read-group texts that would split the
// SAM header or records, and a directory given as a splice-site file.
TEST_F(AbsurdValues, UnusableValuesAreRefused) {
	struct Case {
		std::string args;
		std::string err;  // the first line of standard error
	} cases[] = {
	    {"--local --ma 32769", "Error: Match bonus (32769) must be at most 32768"},
	    {"--local --policy MA=2000000000", "Error: Match bonus (2000000000) must be at most 32768"},
	    {"--rdg 2147483647,2147483647",
	     "Error: Read gap open plus extension penalty (4294967294) must be at most 2147483647"},
	    {"--rfg 2000000000,2000000000",
	     "Error: Reference gap open plus extension penalty (4000000000) must be at most 2147483647"},
	    {"--policy RDG=2147483647",
	     "Error: Read gap open plus extension penalty (2147483650) must be at most 2147483647"},
	    {"--rg-id \"$(printf 'a\\tb')\"",
	     "Error: the --rg-id text must not contain a tab or a line break"},
	    {"--rg-id a --rg \"$(printf 'SM:x\\nPL:y')\"",
	     "Error: the --rg text must not contain a tab or a line break"},
	    {"--rg \"$(printf 'ID:a\\tb')\"",
	     "Error: the --rg text must not contain a tab or a line break"},
	    {"--known-splicesite-infile .", "Error: could not read known splice-site file \".\""},
	    {"--novel-splicesite-infile .", "Error: could not read novel splice-site file \".\""},
	};
	for (const Case& c : cases) {
		Outcome r = align(kUnpaired + " " + c.args);
		EXPECT_EQ(1, r.status) << c.args << "\n" << r.err;
		const size_t at = r.err.find("Error: ");
		ASSERT_NE(std::string::npos, at) << c.args << "\n" << r.err;
		EXPECT_EQ(c.err + "\n", r.err.substr(at, c.err.size() + 1)) << c.args << "\n" << r.err;
	}
}

// Nothing queries the seed caches, so their sizes must cost no memory: the
// pools were once all allocated at start-up, and --seed-cache-sz 32768 ended
// in the memory killer; 512 MiB was about 130 MB more resident memory.
TEST_F(AbsurdValues, SeedCacheSizesCostNoMemory) {
	struct Case {
		const char* threads;
		std::vector<const char*> caches;
	} cases[] = {
	    {"-p 1", {"--seed-cache-sz 512", "--cache --local-seed-cache-sz 512"}},
	    {"-p 2 --reorder", {"--seed-cache-sz 256 --cache --local-seed-cache-sz 1"}},
	};
	for (const Case& c : cases) {
		const std::string run = kUnpaired + " " + c.threads;
		const std::pair<int, long> base = peakKb(run);
		ASSERT_EQ(0, base.first) << c.threads << "\n" << readAll(path("stderr.txt"));
		const std::vector<std::string> want = records(sam());
		for (const char* cache : c.caches) {
			const std::pair<int, long> got = peakKb(run + " " + cache);
			EXPECT_EQ(0, got.first) << cache << "\n" << readAll(path("stderr.txt"));
			EXPECT_LT(got.second, base.second + 40 * 1024)
			    << c.threads << " " << cache << ": peak " << got.second << " kB, " << base.second << " kB without";
			EXPECT_EQ(want, records(sam())) << c.threads << " " << cache;
		}
	}
}
