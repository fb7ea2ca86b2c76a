/* copy_cycles.c - copies that form cycles: three pointers copied round in a
 * loop, a pointer stored into what it points to, and two void pointers that
 * point at each other; every member of a cycle ends with the same targets. */
#include "alias_check.h"

static int x, y, z;

int main(void) {
  int *a = &x, *b = &y, *c = &z;
  for (int i = 0; i < 3; ++i) {
    int* t = a;
    a = b;
    b = c;
    c = t;
  }
  MAYALIAS(a, &x);
  MAYALIAS(b, &y);
  MAYALIAS(c, &z);

  void* p = &p; /* a pointer to itself */
  MAYALIAS(p, &p);
  void* q = &p;
  p = &q;
  MAYALIAS(*(void**)p, &p);
  NOALIAS(q, &x);

  int* arr[2] = {&x, &y};
  int** walk = arr;
  arr[0] = *walk; /* a load and a store on one object */
  MAYALIAS(arr[0], &x);
  NOALIAS(walk, &x);
  return 0;
}
