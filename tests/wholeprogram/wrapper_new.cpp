// wrapper_new.cpp - a factory that returns what `new` made, constructor and
// all, is an allocation wrapper: each caller gets an object of its own, with
// the member the constructor set.
#include "alias_check.h"

struct Node {
  explicit Node(int* v) : value(v), next(nullptr) {}
  int* value;
  Node* next;
};

static int x, y;

static Node* make(int* v) { return new Node(v); }

int main() {
  Node* a = make(&x);
  Node* b = make(&y);
  NOALIAS(a, b);
  MAYALIAS(a->value, &x);
  MAYALIAS(b->value, &y);
  NOALIAS(a->value, b->value);
  delete b;
  delete a;
  return 0;
}
