// new_objects.cpp - new and new[] allocate one object per site: two sites stay
// apart, a site inside a factory is one object for each caller, fields of new
// structs reach what is stored in them, and delete changes nothing.
#include "alias_check.h"

struct node {
  node* next;
  int* value;
};

static int x, y;

static node* make(int* value) {
  node* n = new node;
  n->next = nullptr;
  n->value = value;
  return n;
}

int main() {
  int* one = new int(1);
  int* two = new int(2);
  NOALIAS(one, two);

  int* many = new int[8];
  int* elem = &many[3];
  MAYALIAS(elem - 3, many);
  NOALIAS(many, one);

  node* a = make(&x);
  node* b = make(&y);
  a->next = b;
  MAYALIAS(a->next, b);
  MAYALIAS(a->value, &x);
  MAYALIAS(b->value, &y);
  NOALIAS(a->next, a->value);

  node* direct = new node{a, &x};
  NOALIAS(direct, a);
  MAYALIAS(direct->next, a);

  node* nodes = new node[2];
  nodes[1].next = direct;
  MAYALIAS(nodes[1].next, direct);
  NOALIAS(nodes, direct);

  delete[] nodes;
  delete direct;
  delete b;
  delete a;
  delete[] many;
  delete two;
  delete one;
  return 0;
}
