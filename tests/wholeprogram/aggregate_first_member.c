/* aggregate_first_member.c - an aggregate and its first member have one
 * address: &t and &t.in[0], &o and &o.inner.head (nested first members)
 * alias; a later member does not. */
#include "alias_check.h"

struct inner {
  int* head;
  int* tail;
};

struct outer {
  struct inner inner;
  int* last;
};

struct table {
  int* in[2];
  int* other;
};

int main(void) {
  struct table t;
  MAYALIAS(&t, &t.in[0]);
  MAYALIAS(&t, t.in);
  NOALIAS(&t, &t.other);

  struct outer o;
  struct outer* po = &o;
  MAYALIAS(po, &o.inner);
  MAYALIAS(po, &o.inner.head);
  MAYALIAS(&o.inner, &o.inner.head);
  NOALIAS(po, &o.inner.tail);
  NOALIAS(po, &o.last);

  /* Through a pointer to the first member, cast back to the aggregate. */
  int** first = &o.inner.head;
  MAYALIAS((struct outer*)(void*)first, &o);
  return 0;
}
