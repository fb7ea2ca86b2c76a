// references_params.cpp - reference parameters: an out parameter int *&, a swap
// of two pointers through references, a struct passed by reference and
// modified, and a const reference read.
#include "alias_check.h"

struct holder {
  int* held;
};

static int x, y, z;

static void set(int*& out, int* value) { out = value; }

static void swap_ptrs(int*& a, int*& b) {
  int* t = a;
  a = b;
  b = t;
}

static void fill(holder& h, int* value) { h.held = value; }

static int* read(const holder& h) { return h.held; }

int main() {
  int* p = nullptr;
  set(p, &x);
  MAYALIAS(p, &x);
  NOALIAS(p, &z);

  int *a = &y, *b = &z;
  swap_ptrs(a, b);
  MAYALIAS(a, &z);
  MAYALIAS(b, &y);
  NOALIAS(a, &x);

  holder h{nullptr};
  holder other{&x};
  fill(h, &y);
  MAYALIAS(h.held, &y);
  NOALIAS(other.held, &y);
  int* r = read(h);
  MAYALIAS(r, &y);
  MAYALIAS(read(other), &x);
  return 0;
}
