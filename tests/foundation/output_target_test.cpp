#include "output_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"

namespace {

class OutputTarget : public test_support::TempDirTest {};

// Each name and the file that writing to it reaches, against links laid out
// by hand: relative ones from the link's folder, absolute ones, chains,
// dangling ends, a loop and the process's own descriptor links.
TEST_F(OutputTarget, FollowsEveryLinkOfTheLastComponent) {
	ASSERT_EQ(0, mkdir(path("d").c_str(), 0755));
	writeFile(path("d/file"), "x");
	struct Link {
		const char* name;
		std::string to;
	};
	const Link links[] = {
	    {"rel", "d/file"},     {"d/up", "../rel"},      {"abs", path("d/file")},
	    {"dangling", "d/new"}, {"d/chain", "../dangling"}, {"loop1", "loop2"},
	    {"loop2", "loop1"},
	};
	for (const Link& l : links) ASSERT_EQ(0, symlink(l.to.c_str(), path(l.name).c_str())) << l.name;
	struct Case {
		std::string name, target;
	};
	const Case cases[] = {
	    {path("d/file"), path("d/file")},
	    {path("none"), path("none")},
	    {path("rel"), path("d/file")},
	    {path("d/up"), path("d/../d/file")},
	    {path("abs"), path("d/file")},
	    {path("dangling"), path("d/new")},
	    {path("d/chain"), path("d/../d/new")},
	    // Left unresolved: the caller writes through the link as it is.
	    {path("loop1"), path("loop1")},
	    {"/dev/stdout", "/dev/stdout"},
	};
	for (const Case& c : cases) EXPECT_EQ(c.target, outputTarget(c.name)) << c.name;
	// A bare name resolves in the current folder.
	char here[4096];
	ASSERT_NE(nullptr, getcwd(here, sizeof(here)));
	ASSERT_EQ(0, chdir(dir_.c_str()));
	EXPECT_EQ("d/file", outputTarget("rel"));
	EXPECT_EQ("d/../d/new", outputTarget("d/chain"));
	ASSERT_EQ(0, chdir(here));
	EXPECT_EQ("", folderOf("name"));
	EXPECT_EQ("a/b/", folderOf("a/b/name"));
	EXPECT_EQ("/", folderOf("/name"));
}

}  // namespace
