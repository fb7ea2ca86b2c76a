/* nested_structs.c - fields of nested structs (a.b.c), reached directly,
 * through pointers to the outer and to the inner struct, and through a pointer
 * to a nested field; the same inner field of two outer objects stays apart. */
#include "alias_check.h"

struct point {
  int* x;
  int* y;
};
struct rect {
  struct point lo;
  struct point hi;
  int* tag;
};
struct scene {
  struct rect box;
  struct rect* focus;
};

static int v1, v2, v3, v4;

int main(void) {
  struct scene sc;
  struct scene other;
  sc.box.lo.x = &v1;
  sc.box.lo.y = &v2;
  sc.box.hi.x = &v3;
  sc.box.hi.y = 0;
  sc.box.tag = 0;
  sc.focus = &sc.box;
  other.box.lo.x = &v4;
  other.focus = 0;

  MAYALIAS(sc.box.lo.x, &v1);
  NOALIAS(sc.box.lo.x, sc.box.lo.y);
  NOALIAS(sc.box.lo.x, sc.box.hi.x);
  NOALIAS(sc.box.lo.x, other.box.lo.x);

  struct rect* r = sc.focus;
  MAYALIAS(r->lo.y, &v2);
  MAYALIAS(r->hi.x, &v3);
  NOALIAS(r->hi.x, &v1);

  struct point* hi = &r->hi;
  hi->y = &v4;
  MAYALIAS(sc.box.hi.y, &v4);
  NOALIAS(sc.box.lo.y, &v4);

  int** deep = &sc.focus->lo.x;
  MAYALIAS(deep, &sc.box.lo.x);
  NOALIAS(deep, &other.box.lo.x);
  MAYALIAS(*deep, &v1);

  struct scene* ps = &sc;
  MAYALIAS(ps->focus->lo.x, &v1);
  MAYALIAS((*ps).box.hi.y, &v4);
  return *sc.box.lo.x + *r->hi.x;
}
