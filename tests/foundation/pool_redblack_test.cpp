// Page pools and the red-black tree whose nodes come from them: page counts
// and tally, node slots per page, running out of pages, and a differential
// check of the tree against std::map with its invariants verified.
#include "pool.h"
#include "redblack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "random_source.h"

namespace {

// A two-part key ordered like a reference position: reference, then offset.
struct Pos {
	uint32_t ref;
	uint32_t off;
	bool operator<(const Pos& o) const { return ref != o.ref ? ref < o.ref : off < o.off; }
	bool operator==(const Pos& o) const { return ref == o.ref && off == o.off; }
};

typedef RedBlack<Pos, uint32_t> Tree;

// Keys in order as found by walking the tree from its root.
void inOrder(const Tree::Node* n, std::vector<Pos>& out) {
	if (n == NULL) return;
	inOrder(n->left, out);
	out.push_back(n->key);
	inOrder(n->right, out);
}

TEST(PoolTest, PagesHandedOutOnceUntilCleared) {
	struct Case {
		uint64_t bytes;
		uint32_t pagesz;
		size_t pages;
	};
	const Case cases[] = {
	    {1, 16384, 1}, {16384, 16384, 1}, {16385, 16384, 2}, {1048576, 16384, 64}, {10, 3, 4},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.bytes);
		const uint64_t base = gMemTally.total(3);
		{
			Pool pool(c.bytes, c.pagesz, 3);
			EXPECT_TRUE(pool.repOk());
			// Bytes for the pages, elements for the list of page pointers.
			EXPECT_EQ(base + c.pages * c.pagesz + 128, gMemTally.total(3));
			std::set<uint8_t*> seen;
			uint8_t* first = NULL;
			for (size_t i = 0; i < c.pages; i++) {
				EXPECT_FALSE(pool.full());
				uint8_t* page = pool.alloc();
				ASSERT_NE(nullptr, page);
				page[0] = page[c.pagesz - 1] = 0xAB;  // the whole page is usable
				if (i == 0) first = page;
				seen.insert(page);
			}
			EXPECT_EQ(c.pages, seen.size());
			EXPECT_TRUE(pool.full());
			EXPECT_EQ(nullptr, pool.alloc());
			pool.clear();
			EXPECT_FALSE(pool.full());
			EXPECT_EQ(first, pool.alloc());
		}
		EXPECT_EQ(base, gMemTally.total(3));
	}
}

TEST(RedBlackTest, MatchesStdMapUnderRandomInsertsAndLookups) {
	// Narrow key ranges give many repeated keys, wide ones few.
	const uint32_t ranges[] = {8, 300, 100000};
	for (uint32_t range : ranges) {
		SCOPED_TRACE(range);
		Pool pool(8 << 20, 16384, 3);
		Tree tree(16384, 3);
		std::map<Pos, uint32_t> oracle;
		RandomSource rnd;
		rnd.init(range);
		for (uint32_t i = 0; i < 5000; i++) {
			const Pos k = {rnd.nextU32() % 4, rnd.nextU32() % range};
			bool added = oracle.count(k) != 0;  // the opposite of the right answer
			Tree::Node* n = tree.add(pool, k, &added);
			ASSERT_NE(nullptr, n);
			ASSERT_TRUE(n->key == k);
			const bool fresh = oracle.find(k) == oracle.end();
			ASSERT_EQ(fresh, added);
			if (fresh) {
				n->payload = i;
				oracle[k] = i;
			} else {
				ASSERT_EQ(oracle[k], n->payload);  // an existing node is untouched
			}
			ASSERT_EQ(oracle.size(), tree.size());

			const Pos q = {rnd.nextU32() % 4, rnd.nextU32() % range};
			const Tree::Node* found = tree.lookup(q);
			auto it = oracle.find(q);
			if (it == oracle.end()) {
				ASSERT_EQ(nullptr, found);
			} else {
				ASSERT_NE(nullptr, found);
				ASSERT_EQ(it->second, found->payload);
			}
			if (i % 97 == 0) {
				ASSERT_TRUE(tree.repOk()) << i;
			}
		}
		ASSERT_TRUE(tree.repOk());
		std::vector<Pos> keys;
		inOrder(tree.root(), keys);
		ASSERT_EQ(oracle.size(), keys.size());
		size_t j = 0;
		for (const auto& kv : oracle) ASSERT_TRUE(kv.first == keys[j++]);
	}
}

TEST(RedBlackTest, SortedInsertionsStayBalanced) {
	for (bool up : {true, false}) {
		SCOPED_TRACE(up);
		Pool pool(1 << 20, 16384, 3);
		Tree tree(16384, 3);
		for (uint32_t i = 0; i < 4000; i++) {
			const Pos k = {0, up ? i : 4000 - i};
			ASSERT_NE(nullptr, tree.add(pool, k, NULL));
			if (i % 250 == 0) {
				ASSERT_TRUE(tree.repOk());
			}
		}
		EXPECT_TRUE(tree.repOk());  // includes longest path <= 2 x shortest
		EXPECT_EQ(4000u, tree.size());
		EXPECT_FALSE(tree.root()->red);
	}
}

TEST(RedBlackTest, NodesFillPagesOfSixtyFourBytes) {
	Pool pool(2 * 16384, 16384, 3);
	Tree tree(16384, 3);
	EXPECT_EQ(nullptr, tree.lookup(Pos{0, 0}));
	for (uint32_t i = 0; i < 256; i++) tree.add(pool, Pos{0, i}, NULL);
	EXPECT_FALSE(pool.full());  // 256 nodes fit in the first page
	// A key already present takes no slot.
	bool added = true;
	const Tree::Node* again = tree.add(pool, Pos{0, 17}, &added);
	EXPECT_FALSE(added);
	EXPECT_TRUE(again == tree.lookup(Pos{0, 17}));
	EXPECT_FALSE(pool.full());
	EXPECT_EQ(256u, tree.size());
	tree.add(pool, Pos{0, 256}, NULL);
	EXPECT_TRUE(pool.full());
	EXPECT_TRUE(tree.repOk());
}

TEST(RedBlackTest, RunningOutOfPagesLeavesTreeUnchanged) {
	Pool spent(16384, 16384, 3);
	ASSERT_NE(nullptr, spent.alloc());
	Tree tree(16384, 3);
	bool added = false;
	EXPECT_EQ(nullptr, tree.add(spent, Pos{1, 1}, &added));
	EXPECT_EQ(0u, tree.size());
	EXPECT_EQ(nullptr, tree.root());

	Pool one(16384, 16384, 3);
	for (uint32_t i = 0; i < 256; i++) ASSERT_NE(nullptr, tree.add(one, Pos{0, 2 * i}, NULL));
	added = true;
	EXPECT_EQ(nullptr, tree.add(one, Pos{0, 1}, &added));
	EXPECT_TRUE(added);  // untouched on failure
	EXPECT_EQ(256u, tree.size());
	EXPECT_EQ(nullptr, tree.lookup(Pos{0, 1}));
	EXPECT_NE(nullptr, tree.add(one, Pos{0, 2}, NULL));  // present: no page needed
	EXPECT_TRUE(tree.repOk());

	// A second pool continues the same tree.
	Pool more(16384, 16384, 3);
	EXPECT_NE(nullptr, tree.add(more, Pos{0, 1}, &added));
	EXPECT_TRUE(added);
	EXPECT_EQ(257u, tree.size());
	EXPECT_TRUE(tree.repOk());
}

TEST(RedBlackTest, ClearForgetsKeysAndTakesAFreshPage) {
	Pool pool(2 * 16384, 16384, 3);
	Tree tree(16384, 3);
	tree.add(pool, Pos{0, 5}, NULL);
	tree.add(pool, Pos{0, 6}, NULL);
	EXPECT_FALSE(pool.full());
	tree.clear();
	EXPECT_EQ(0u, tree.size());
	EXPECT_EQ(nullptr, tree.root());
	EXPECT_EQ(nullptr, tree.lookup(Pos{0, 5}));
	bool added = false;
	Tree::Node* n = tree.add(pool, Pos{0, 5}, &added);
	ASSERT_NE(nullptr, n);
	EXPECT_TRUE(added);
	EXPECT_FALSE(n->red);  // the new root
	EXPECT_TRUE(pool.full());
}

}  // namespace
