/* context_helpers.c - small functions that move pointers are analysed per
 * call site: a helper returning its argument, a getter and a setter called on
 * two objects, a container_of-style step from a member to its struct, and a
 * helper calling another helper; each call sees only what its own caller
 * passes, and assertions inside a helper hold per call. A helper called
 * through a pointer shares one body for all such calls, which joins their
 * values. */
#include "alias_check.h"

#include <stddef.h>

struct holder {
  int* held;
};

struct outer {
  int tag;
  struct holder inner;
};

static int x, y, z;

static int* pass(int* p) { return p; }
static int* pass_twice(int* p) { return pass(pass(p)); }
static int* get(struct holder* h) { return h->held; }
static void set(struct holder* h, int* v) { h->held = v; }
/* Checked per call: (x, x) and (y, y) alias, (x, y) and (y, x) do not. */
static void same(int* a, int* b) { MAYALIAS(a, b); }
static void apart(int* a, int* b) { NOALIAS(a, b); }
static struct outer* outer_of(struct holder* h) {
  return (struct outer*)((char*)h - offsetof(struct outer, inner));
}

int main(void) {
  int* rx = pass(&x);
  int* ry = pass(&y);
  MAYALIAS(rx, &x);
  MAYALIAS(ry, &y);
  NOALIAS(rx, ry);
  NOALIAS(rx, &y);

  same(&x, &x);
  same(&y, &y);
  apart(&x, &y);
  apart(&y, &x);

  int* tx = pass_twice(&x);
  int* ty = pass_twice(&y);
  MAYALIAS(tx, &x);
  NOALIAS(tx, ty);

  struct holder h1, h2;
  set(&h1, &x);
  set(&h2, &y);
  MAYALIAS(get(&h1), &x);
  MAYALIAS(get(&h2), &y);
  NOALIAS(get(&h1), get(&h2));
  NOALIAS(h1.held, h2.held);

  struct outer o1, o2;
  struct outer* back1 = outer_of(&o1.inner);
  struct outer* back2 = outer_of(&o2.inner);
  MAYALIAS(back1, &o1);
  MAYALIAS(back2, &o2);
  NOALIAS(back1, &o2);

  /* Through a pointer: the one shared body of pass. */
  int* (*fp)(int*) = pass;
  int* sz = fp(&z);
  int* sx = fp(&x);
  MAYALIAS(sz, &z);
  MAYALIAS(sx, &x);
  return *rx + *ry + *tx + *ty + *sz + *sx - o1.tag * 0;
}
