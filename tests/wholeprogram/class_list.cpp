// class_list.cpp - a linked list class: nodes made with new inside a member
// function, an iterator-like walk over them, a lookup returning a reference
// to a node's stored pointer, and a destructor freeing the nodes.
#include "alias_check.h"

class List {
 public:
  struct Node {
    Node* next;
    int* value;
  };

  ~List() {
    while (head_) {
      Node* n = head_->next;
      delete head_;
      head_ = n;
    }
  }

  void push(int* value) { head_ = new Node{head_, value}; }
  Node* begin() const { return head_; }
  int*& at(int index) {
    Node* n = head_;
    while (index-- > 0) n = n->next;
    return n->value;
  }

 private:
  Node* head_ = nullptr;
};

static int a, b, c, unused;

int main() {
  List list;
  list.push(&a);
  list.push(&b);
  List::Node* n = list.begin();
  MAYALIAS(n->value, &b);
  MAYALIAS(n->next->value, &a);
  NOALIAS(n->value, &unused);
  NOALIAS(n->next, n->value);

  list.at(1) = &c;
  MAYALIAS(n->next->value, &c);
  MAYALIAS(&list.at(0), &n->value);

  List other;
  other.push(&a);  // push is one function for both lists: its this holds both
  NOALIAS(other.begin(), &a);
  return 0;
}
