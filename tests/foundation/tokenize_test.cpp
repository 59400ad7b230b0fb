// Both splitting rules against expected piece lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elist.h"
#include "tokenize.h"

namespace {

// Copies the list into a vector, which can be compared and printed by the test macros.
std::vector<std::string> pieces(const EList<std::string>& l) {
	std::vector<std::string> v;
	for (size_t i = 0; i < l.size(); i++) v.push_back(l[i]);
	return v;
}

typedef std::vector<std::string> Pieces;

}  // namespace

TEST(TokenizeTest, DelimiterSetRuns) {
	// A run of delimiters separates like a single one, and a trailing run adds no piece. A leading
	// run yields one empty piece, however long it is. When the cap is reached, the last piece
	// takes the rest unsplit: with max 2, "a,b,,c," gives "a" and "b,,c,".
	struct Case {
		const char* text;
		const char* delims;
		size_t max;
		Pieces want;
	} cases[] = {
	    {"a,b,,c,", ",", MAX_SIZE_T, {"a", "b", "c"}},
	    {",a", ",", MAX_SIZE_T, {"", "a"}},
	    {",,,a", ",", MAX_SIZE_T, {"", "a"}},
	    {"", ",", MAX_SIZE_T, {""}},
	    {",,,", ",", MAX_SIZE_T, {""}},
	    {"abc", ",", MAX_SIZE_T, {"abc"}},
	    {"a,b,,c,", ",", 2, {"a", "b,,c,"}},
	    {"a,b,c,d", ",", 3, {"a", "b", "c,d"}},
	    {"-p  4\t\t-x idx  ", " \t", MAX_SIZE_T, {"-p", "4", "-x", "idx"}},
	};
	for (const Case& c : cases) {
		EList<std::string> out;
		tokenize(std::string(c.text), std::string(c.delims), out, c.max);
		EXPECT_EQ(pieces(out), c.want) << "text '" << c.text << "' max " << c.max;
	}
	// Default: no cap.
	EList<std::string> out;
	tokenize(std::string("1,2,3"), std::string(","), out);
	EXPECT_EQ(pieces(out), (Pieces{"1", "2", "3"}));
}

TEST(TokenizeTest, SingleDelimiterKeepsEmptyPieces) {
	// Here each delimiter ends a piece, so two in a row give an empty one. Nothing is added after
	// a final delimiter, and an empty text gives no piece at all, where the delimiter-set form
	// gives one empty piece.
	struct Case {
		const char* text;
		Pieces want;
	} cases[] = {
	    {"a,,b", {"a", "", "b"}},
	    {"a,", {"a"}},
	    {",a", {"", "a"}},
	    {"", {}},
	    {"10,20", {"10", "20"}},
	};
	for (const Case& c : cases) {
		EList<std::string> out;
		tokenize(std::string(c.text), ',', out);
		EXPECT_EQ(pieces(out), c.want) << "text '" << c.text << "'";
	}
}

TEST(TokenizeTest, AppendsAfterExistingEntries) {
	EList<std::string> out;
	out.push_back("old");
	// A char selects the single-delimiter rule, a string the delimiter-set rule.
	tokenize(std::string("x,y"), ',', out);
	tokenize(std::string("p q"), std::string(" "), out);
	EXPECT_EQ(pieces(out), (Pieces{"old", "x", "y", "p", "q"}));

	// The cap counts the entries from before the call: with two already
	// there and max 4, the second new piece takes the rest.
	EList<std::string> capped;
	capped.push_back("1");
	capped.push_back("2");
	tokenize(std::string("a,b,c"), std::string(","), capped, 4);
	EXPECT_EQ(pieces(capped), (Pieces{"1", "2", "a", "b,c"}));
}
