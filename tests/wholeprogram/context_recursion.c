/* context_recursion.c - a recursive helper is copied once per outside call
 * and its recursive calls stay in that copy: walking two lists apart keeps
 * their cells apart, and everything one walk reaches is still found. Mutual
 * recursion stops the same way. */
#include "alias_check.h"

#include <stddef.h>

struct cell {
  struct cell* next;
  int* value;
};

static int x, y;

static struct cell* last(struct cell* c) { return c->next ? last(c->next) : c; }

static struct cell* odd_end(struct cell* c);
static struct cell* even_end(struct cell* c) { return c->next ? odd_end(c->next) : c; }
static struct cell* odd_end(struct cell* c) { return c->next ? even_end(c->next) : c; }

int main(void) {
  struct cell a3 = {NULL, &x}, a2 = {&a3, &x}, a1 = {&a2, &x};
  struct cell b2 = {NULL, &y}, b1 = {&b2, &y};
  struct cell* end_a = last(&a1);
  struct cell* end_b = last(&b1);
  MAYALIAS(end_a, &a3);
  MAYALIAS(end_b, &b2);
  MAYALIAS(end_a->value, &x);
  NOALIAS(end_a, end_b);
  NOALIAS(end_a->value, &y);

  struct cell* even_a = even_end(&a1);
  struct cell* even_b = even_end(&b1);
  MAYALIAS(even_a, &a3);
  MAYALIAS(even_b, &b2);
  NOALIAS(even_a, even_b);
  return 0;
}
