#ifndef TOVRA_LINKED_ELIST_H_
#define TOVRA_LINKED_ELIST_H_

// A free list of nodes, each holding one object, lent out and taken back so
// that the storage their objects grew is reused by the next borrower. Nodes
// come back as they were returned: the borrower clears the payload.

#include <cassert>
#include <cstddef>

template <typename T>
struct LinkedEListNode {
	LinkedEListNode() : payload(), next(NULL) {}

	T payload;
	LinkedEListNode* next;   // next node of the free list
};

template <typename T>
class LinkedEList {
public:
	LinkedEList() : head(NULL) {}

	// Deletes the nodes in the free list; every lent node must be back.
	~LinkedEList() {
		while (head != NULL) {
			LinkedEListNode<T>* next = head->next;
			delete head;
			head = next;
		}
	}

	LinkedEList(const LinkedEList&) = delete;
	LinkedEList& operator=(const LinkedEList&) = delete;

	// The node returned last, or a new one when none is free; never null.
	LinkedEListNode<T>* new_node() {
		if (head == NULL) head = new LinkedEListNode<T>();
		assert(head != NULL);
		LinkedEListNode<T>* result = head;
		head = result->next;
		assert(result != NULL);
		return result;
	}

	void delete_node(LinkedEListNode<T>* node) {
		assert(node != NULL);
#ifndef NDEBUG
		for (LinkedEListNode<T>* temp = head; temp != NULL; temp = temp->next) {
			assert(temp != node);
		}
#endif
		node->next = head;
		head = node;
	}

	LinkedEListNode<T>* head;   // first free node, NULL when none
};

#endif  // TOVRA_LINKED_ELIST_H_
