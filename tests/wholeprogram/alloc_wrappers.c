/* alloc_wrappers.c - allocation wrappers: a function that returns a block it
 * got from malloc (or from another wrapper) without keeping it gives each of
 * its call sites a block of its own, so two callers' blocks stay apart, also
 * through two levels of wrappers and through calloc and realloc; fields the
 * wrapper itself sets in the new block are seen at each caller's block; a
 * wrapper may clear the block and free it on an error path. */
#include "alias_check.h"

#include <stdlib.h>
#include <string.h>

struct tag {
  int* owner;
  struct tag* next;
};

static int x, y;

static void* xmalloc(size_t n) {
  void* p = malloc(n);
  if (!p) abort();
  memset(p, 0, n);
  return p;
}

/* The second level: a wrapper of the wrapper. */
static void* xzalloc(size_t n) { return xmalloc(n); }

static void* xcalloc(size_t count, size_t n) {
  void* p = calloc(count, n);
  if (p == NULL) exit(1);
  return p;
}

static void* xrealloc(void* old, size_t n) {
  void* p = realloc(old, n);
  if (p == NULL) {
    free(old);
    abort();
  }
  return p;
}

/* Sets a field of the block it hands out. */
static struct tag* new_tag(int* owner) {
  struct tag* t = xmalloc(sizeof *t);
  t->owner = owner;
  t->next = t;
  return t;
}

int main(void) {
  int* a = xmalloc(sizeof *a);
  int* b = xmalloc(sizeof *b);
  NOALIAS(a, b);

  int* c = xzalloc(sizeof *c);
  int* d = xzalloc(sizeof *d);
  NOALIAS(c, d);
  NOALIAS(c, a);
  NOALIAS(d, b);

  int* e = xcalloc(2, sizeof *e);
  int* f = xcalloc(2, sizeof *f);
  NOALIAS(e, f);
  NOALIAS(e, a);

  int* g = xrealloc(NULL, sizeof *g);
  int* h = xrealloc(NULL, sizeof *h);
  NOALIAS(g, h);
  int* grown = xrealloc(g, 4 * sizeof *g);
  NOALIAS(grown, h);

  struct tag* t1 = new_tag(&x);
  struct tag* t2 = new_tag(&y);
  NOALIAS(t1, t2);
  MAYALIAS(t1->owner, &x);
  MAYALIAS(t2->owner, &y);
  NOALIAS(t1->owner, t2->owner);
  MAYALIAS(t1->next, t1);
  NOALIAS(t1->next, t2);

  free(t2);
  free(t1);
  free(grown);
  free(h);
  free(f);
  free(e);
  free(d);
  free(c);
  free(b);
  free(a);
  return 0;
}
