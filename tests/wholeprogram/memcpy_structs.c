/* memcpy_structs.c - memcpy and memmove of structs with pointer fields: the
 * destination's fields reach what the source's fields point to, for stack and
 * heap structs and for nested structs. */
#include "alias_check.h"

#include <stdlib.h>
#include <string.h>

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
  memcpy(&b, &a, sizeof a);
  MAYALIAS(b.f, &x);
  MAYALIAS(b.g, &y);
  NOALIAS(b.f, &unrelated);

  struct pair* h = malloc(sizeof *h);
  memcpy(h, &a, sizeof *h);
  MAYALIAS(h->g, &y);
  NOALIAS(h->g, &unrelated);

  struct outer o1 = {{&x, &y}, &z};
  struct outer o2;
  memmove(&o2, &o1, sizeof o1);
  MAYALIAS(o2.in.f, &x);
  MAYALIAS(o2.h, &z);
  NOALIAS(o2.h, &unrelated);

  struct pair many[2] = {{&z, &z}, {&x, &y}};
  struct pair copies[2];
  memcpy(copies, many, sizeof many);
  MAYALIAS(copies[1].g, &y);
  MAYALIAS(copies[0].f, &z);
  NOALIAS(copies[0].f, &unrelated);

  free(h);
  return 0;
}
