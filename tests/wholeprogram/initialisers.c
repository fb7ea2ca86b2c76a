/* initialisers.c - pointers from initialisers: declarations, aggregate and
 * designated struct initialisers, nested and positional array initialisers,
 * arrays of structs with designators, and the same for globals. */
#include "alias_check.h"

struct pair {
  int* f;
  int* g;
};
struct outer {
  struct pair in;
  int* h;
};

static int gx, gy;
int* global_p = &gx;
struct pair global_pair = {.g = &gy, .f = &gx};
int* global_table[] = {&gy, &gx};

int main(void) {
  int x = 0, y = 0, z = 0;
  int* p = &x;
  struct pair s = {&x, .g = &y};
  MAYALIAS(p, &x);
  MAYALIAS(s.f, &x);
  MAYALIAS(s.g, &y);
  NOALIAS(s.f, s.g);

  struct outer o = {{&y, &z}, &x};
  struct outer d = {.in.g = &x, .h = &z, .in.f = &y};
  MAYALIAS(o.in.f, &y);
  MAYALIAS(o.in.g, &z);
  MAYALIAS(o.h, &x);
  NOALIAS(o.in.f, o.h);
  MAYALIAS(d.h, &z);
  MAYALIAS(d.in.f, &y);
  MAYALIAS(d.in.g, &x);
  NOALIAS(d.h, o.h);

  int* a[] = {&x, &y};
  MAYALIAS(a[0], &x);
  MAYALIAS(a[1], &y);
  NOALIAS(a[1], &z);

  struct pair many[3] = {[2] = {.f = &z}, [0] = {&x, &y}};
  MAYALIAS(many[2].f, &z);
  MAYALIAS(many[0].g, &y);
  NOALIAS(many[1].g, &z);

  MAYALIAS(global_p, &gx);
  MAYALIAS(global_pair.f, &gx);
  MAYALIAS(global_pair.g, &gy);
  NOALIAS(global_pair.f, global_pair.g);
  MAYALIAS(global_table[0], &gy);
  NOALIAS(global_table[1], &x);
  return *p + *s.g + *o.h + *a[1];
}
