#ifndef TOVRA_REDBLACK_H_
#define TOVRA_REDBLACK_H_

// A red-black search tree from keys to payloads whose nodes are carved from
// pages taken from pools, 64 bytes a node, so that an insertion allocates
// nothing for the node itself. Single keys are never removed; clear() drops
// all of them, and the pages go back only when their pools are cleared.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "assert_helpers.h"
#include "elist.h"
#include "pool.h"

template <typename K, typename P>
struct RedBlackNode {
	RedBlackNode* parent;   // NULL at the root
	RedBlackNode* left;
	RedBlackNode* right;
	bool red;
	K key;
	P payload;              // set by the caller, never by the tree

	RedBlackNode* grandparent() {
		return parent != NULL ? parent->parent : NULL;
	}

	RedBlackNode* uncle() {
		RedBlackNode* g = grandparent();
		if (g == NULL) return NULL;
		return parent == g->left ? g->right : g->left;
	}

	bool isLeftChild() const {
		assert(parent != NULL);
		return parent->left == this;
	}

	bool isRightChild() const {
		assert(parent != NULL);
		return parent->right == this;
	}

	void replaceChild(RedBlackNode* old, RedBlackNode* now) {
		if (left == old) {
			left = now;
		} else {
			assert(right == old);
			right = now;
		}
	}

	bool operator<(const K& k) const { return key < k; }
	bool operator==(const K& k) const { return key == k; }

	// A node with a parent is one of that parent's children.
	bool repOk() const {
		return parent == NULL || parent->left == this || parent->right == this;
	}
};

template <typename K, typename P>
class RedBlack {
public:
	typedef RedBlackNode<K, P> Node;
	static constexpr size_t kNodeBytes = 64;

	// pageSz must be at least 64 and at most the page size of every pool
	// the tree draws from.
	RedBlack(uint32_t pageSz, int cat);

	RedBlack(const RedBlack&) = delete;
	RedBlack& operator=(const RedBlack&) = delete;

	// The node holding key, inserted when absent; *added (when given) tells
	// which. NULL, with the tree unchanged, when a node is needed and the
	// pool has no page left.
	Node* add(Pool& pool, const K& key, bool* added);

	Node* lookup(const K& key) const;

	// Forgets every key; the pages are not given back to their pools.
	void clear();

	size_t size() const { return sz_; }
	Node* root() const { return root_; }

	// Checks every invariant of the tree over all its nodes.
	bool repOk() const;

private:
	bool addNode(Pool& pool, Node*& node);
	Node* addPage(Pool& pool);
	void addNode(Node* node, Node* parent, bool goLeft);
	void leftRotate(Node* n);
	void rightRotate(Node* n);

	// Facts gathered by redBlackRepOk over the whole tree.
	struct Walk {
		size_t nodes;      // nodes reached
		size_t minPath;    // shortest root-to-empty-slot path, in nodes
		size_t maxPath;    // longest one
	};
	// Black height of the subtree at n, or -1 when it breaks an invariant;
	// its keys must lie strictly between *lo and *hi where those are given.
	int redBlackRepOk(const Node* n, size_t depth, const K* lo, const K* hi,
	                  Walk& w) const;
	// The full check on every 500th call only: it visits every node.
	bool sampledRepOk();

	size_t sz_;             // keys in the tree
	size_t cur_;            // node slots used in the current page
	size_t curPage_;        // index in pages_ of the current page
	size_t perPage_;        // node slots per page
	Node* root_;
	EList<Node*> pages_;    // pages taken from pools, in order; not owned
	uint32_t checkCount_;   // calls of sampledRepOk since its last full check

	static_assert(sizeof(Node) <= kNodeBytes, "a red-black node must fit in 64 bytes");
	static_assert(alignof(Node) <= alignof(std::max_align_t), "page slots are not aligned for this node");
	static_assert(std::is_trivially_destructible<K>::value &&
	                  std::is_trivially_destructible<P>::value,
	              "nodes live in pool pages and are never destroyed");
};

template <typename K, typename P>
RedBlack<K, P>::RedBlack(uint32_t pageSz, int cat)
    : perPage_(pageSz / kNodeBytes), pages_(cat) {
	assert_geq((size_t)pageSz, kNodeBytes);
	clear();
}

template <typename K, typename P>
void RedBlack<K, P>::clear() {
	curPage_ = cur_ = sz_ = 0;
	root_ = NULL;
	checkCount_ = 0;
	pages_.clear();
}

template <typename K, typename P>
typename RedBlack<K, P>::Node* RedBlack<K, P>::lookup(const K& key) const {
	Node* cur = root_;
	while (cur != NULL) {
		if (*cur == key) return cur;
		cur = (*cur < key) ? cur->right : cur->left;
	}
	return NULL;
}

template <typename K, typename P>
typename RedBlack<K, P>::Node* RedBlack<K, P>::add(Pool& pool, const K& key, bool* added) {
	Node* cur = root_;
	Node* parent = NULL;
	bool goLeft = true;
	while (cur != NULL) {
		if (*cur == key) {
			if (added != NULL) *added = false;
			return cur;
		}
		parent = cur;
		goLeft = !(*cur < key);
		cur = goLeft ? cur->left : cur->right;
	}
	Node* node = NULL;
	if (!addNode(pool, node)) return NULL;
	node->key = key;
	node->left = node->right = NULL;
	node->red = true;
	sz_++;
	if (added != NULL) *added = true;
	addNode(node, parent, goLeft);
	assert(sampledRepOk());
	return node;
}

template <typename K, typename P>
bool RedBlack<K, P>::addNode(Pool& pool, Node*& node) {
	if (pages_.empty()) {
		if (addPage(pool) == NULL) {
			node = NULL;
			return false;
		}
	}
	if (cur_ == perPage_) {
		if (curPage_ == pages_.size() - 1 && addPage(pool) == NULL) {
			node = NULL;
			return false;
		}
		curPage_++;
		cur_ = 0;
	}
	uint8_t* slot = reinterpret_cast<uint8_t*>(pages_[curPage_]) + kNodeBytes * cur_;
	// Default-initialisation: plain keys and payloads keep the page's bytes.
	node = new (slot) Node;
	cur_++;
	return true;
}

template <typename K, typename P>
typename RedBlack<K, P>::Node* RedBlack<K, P>::addPage(Pool& pool) {
	uint8_t* page = pool.alloc();
	if (page != NULL) pages_.push_back(reinterpret_cast<Node*>(page));
	return reinterpret_cast<Node*>(page);
}

template <typename K, typename P>
void RedBlack<K, P>::addNode(Node* node, Node* parent, bool goLeft) {
	if (parent == NULL) {
		root_ = node;
		node->red = false;
		node->parent = NULL;
		return;
	}
	if (goLeft) {
		assert(parent->left == NULL);
		parent->left = node;
	} else {
		assert(parent->right == NULL);
		parent->right = node;
	}
	node->parent = parent;
	while (true) {
		Node* p = node->parent;
		if (p == NULL && node->red) node->red = false;
		if (p == NULL || !p->red) break;
		Node* u = node->uncle();
		Node* g = node->grandparent();
		assert(g != NULL);
		if (u != NULL && u->red) {
			u->red = p->red = false;
			g->red = true;
			node = g;
			continue;
		}
		if (p->isLeftChild()) {
			if (!node->isLeftChild()) {
				leftRotate(p);
				node = p;
			}
			node->parent->red = false;
			node->parent->parent->red = true;
			rightRotate(node->parent->parent);
		} else {
			if (!node->isRightChild()) {
				rightRotate(p);
				node = p;
			}
			node->parent->red = false;
			node->parent->parent->red = true;
			leftRotate(node->parent->parent);
		}
		break;
	}
	root_->red = false;
}

template <typename K, typename P>
void RedBlack<K, P>::leftRotate(Node* n) {
	Node* r = n->right;
	assert(r != NULL);
	n->right = r->left;
	if (r->left != NULL) r->left->parent = n;
	r->parent = n->parent;
	n->parent = r;
	r->left = n;
	if (r->parent != NULL) r->parent->replaceChild(n, r);
	if (n == root_) root_ = r;
}

template <typename K, typename P>
void RedBlack<K, P>::rightRotate(Node* n) {
	Node* l = n->left;
	assert(l != NULL);
	n->left = l->right;
	if (l->right != NULL) l->right->parent = n;
	l->parent = n->parent;
	n->parent = l;
	l->right = n;
	if (l->parent != NULL) l->parent->replaceChild(n, l);
	if (n == root_) root_ = l;
}

template <typename K, typename P>
int RedBlack<K, P>::redBlackRepOk(const Node* n, size_t depth, const K* lo,
                                  const K* hi, Walk& w) const {
	if (n == NULL) {
		if (depth < w.minPath) w.minPath = depth;
		if (depth > w.maxPath) w.maxPath = depth;
		return 0;
	}
	// More nodes than keys means a cycle or a lost count: stop walking.
	if (++w.nodes > sz_ || !n->repOk()) return -1;
	if ((lo != NULL && !(*lo < n->key)) || (hi != NULL && !(n->key < *hi))) return -1;
	if (n->left != NULL && n->left->parent != n) return -1;
	if (n->right != NULL && n->right->parent != n) return -1;
	if (n->red && ((n->left != NULL && n->left->red) || (n->right != NULL && n->right->red))) {
		return -1;
	}
	const int bl = redBlackRepOk(n->left, depth + 1, lo, &n->key, w);
	if (bl < 0) return -1;
	const int br = redBlackRepOk(n->right, depth + 1, &n->key, hi, w);
	if (br != bl) return -1;
	return bl + (n->red ? 0 : 1);
}

template <typename K, typename P>
bool RedBlack<K, P>::repOk() const {
	if (curPage_ != 0 && curPage_ >= pages_.size()) return false;
	if (cur_ > perPage_) return false;
	if (root_ == NULL) return sz_ == 0;
	if (root_->red || root_->parent != NULL) return false;
	Walk w = {0, SIZE_MAX, 0};
	if (redBlackRepOk(root_, 0, NULL, NULL, w) < 0) return false;
	return w.nodes == sz_ && w.maxPath <= 2 * w.minPath;
}

template <typename K, typename P>
bool RedBlack<K, P>::sampledRepOk() {
	if (++checkCount_ < 500) return true;
	checkCount_ = 0;
	return repOk();
}

#endif  // TOVRA_REDBLACK_H_
