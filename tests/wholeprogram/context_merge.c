/* context_merge.c - a helper called with two different arguments and a
 * setter called on two structs: each call sees what its caller passes, and
 * pointers never passed to either stay apart. Only the merges that a real run
 * shows are asserted; with one body for all calls (--no-context) the two
 * calls join, which the NOALIAS between them would show. */
#include "alias_check.h"

struct holder {
  int* held;
};

static int x, y, untouched;

static int* pass(int* p) { return p; }
static void set(struct holder* h, int* v) { h->held = v; }

int main(void) {
  int* rx = pass(&x);
  int* ry = pass(&y);
  MAYALIAS(rx, &x);
  MAYALIAS(ry, &y);
  NOALIAS(rx, &untouched);
  NOALIAS(ry, &untouched);
  NOALIAS(rx, ry);

  struct holder h1, h2;
  set(&h1, &x);
  set(&h2, &y);
  MAYALIAS(h1.held, &x);
  MAYALIAS(h2.held, &y);
  NOALIAS(h1.held, &untouched);
  NOALIAS(h1.held, h2.held);

  struct holder apart;
  apart.held = &untouched;
  NOALIAS(apart.held, h1.held);
  NOALIAS(apart.held, h2.held);
  return *rx + *ry;
}
