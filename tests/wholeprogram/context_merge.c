/* context_merge.c - one set per variable for every call: a helper called with
 * two different arguments returns both to each caller, a setter called on two
 * structs stores both values into each, and pointers never passed to either
 * stay apart. Only the merges that a real run shows are asserted. */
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

  struct holder h1, h2;
  set(&h1, &x);
  set(&h2, &y);
  MAYALIAS(h1.held, &x);
  MAYALIAS(h2.held, &y);
  NOALIAS(h1.held, &untouched);

  struct holder apart;
  apart.held = &untouched;
  NOALIAS(apart.held, h1.held);
  NOALIAS(apart.held, h2.held);
  return *rx + *ry;
}
