/* struct_copy.c - struct assignment copies every field: plain assignment,
 * initialisation from another struct, nested structs, copies through pointers
 * (*p = s, s = *p, p->in = q->in), array elements and heap structs. */
#include "alias_check.h"

#include <stdlib.h>

struct pair {
  int* f;
  int* g;
};
struct outer {
  struct pair in;
  int* h;
};

static int x, y, z, unrelated;

int main(void) {
  struct pair a = {&x, &y};
  struct pair b;
  b = a;
  struct pair c = b;
  MAYALIAS(b.f, &x);
  MAYALIAS(c.g, &y);
  NOALIAS(c.f, c.g);
  NOALIAS(c.f, &unrelated);

  struct outer o1 = {{&x, &y}, &z};
  struct outer o2 = o1;
  MAYALIAS(o2.in.f, &x);
  MAYALIAS(o2.h, &z);
  NOALIAS(o2.in.g, o2.h);

  struct pair inner = o1.in;
  MAYALIAS(inner.g, &y);
  NOALIAS(inner.f, &z);

  struct pair* heap = malloc(sizeof *heap);
  *heap = a;
  MAYALIAS(heap->f, &x);
  NOALIAS(heap->f, heap->g);

  struct pair back = *heap;
  MAYALIAS(back.g, &y);

  struct outer* po = &o2;
  struct outer* pq = malloc(sizeof *pq);
  pq->h = 0;
  pq->in = po->in;
  MAYALIAS(pq->in.f, &x);
  NOALIAS(pq->in.f, &z);

  struct pair arr[2];
  arr[1] = c;
  struct pair from_arr = arr[1];
  MAYALIAS(from_arr.f, &x);
  NOALIAS(from_arr.g, &z);

  free(pq);
  free(heap);
  return 0;
}
