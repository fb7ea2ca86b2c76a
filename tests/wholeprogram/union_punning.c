/* union_punning.c - a union is one object whatever member writes it: a
 * pointer written through one member is read through another of another
 * type (a struct member read as another struct, a pointer read as an
 * integer and back), directly and through a pointer to the union. */
#include <stdint.h>

#include "alias_check.h"

struct as_int {
  int* p;
  int n;
};

struct as_char {
  char* q;
  long m;
};

union view {
  struct as_int i;
  struct as_char c;
  uintptr_t bits;
  void* any;
};

int x, y;

int main(void) {
  union view u;
  u.i.p = &x;
  char* r = u.c.q;
  MAYALIAS(r, &x);
  MAYALIAS(u.any, &x);

  union view v;
  v.bits = (uintptr_t)&y;
  int* s = v.i.p;
  MAYALIAS(s, &y);

  union view* pv = &v;
  MAYALIAS(pv->c.q, &y);
  MAYALIAS(pv->any, &y);
  return 0;
}
