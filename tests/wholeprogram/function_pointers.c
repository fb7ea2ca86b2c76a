/* function_pointers.c - calls through function pointers: fp(a) and (*fp)(a),
 * a pointer that may hold two functions passes its arguments to both, results
 * come back from every target, and a function pointer passed and returned. */
#include "alias_check.h"

static int x, y, z;
static int* seen_by_first;
static int* seen_by_second;

static int* first(int* p) {
  seen_by_first = p;
  return p;
}

static int* second(int* p) {
  seen_by_second = p;
  return &z;
}

static int* never_called(int* p) { return p + 0; }

typedef int* (*transform)(int*);

static transform choose(int which) { return which ? first : &second; }

static int* apply(transform t, int* arg) { return t(arg); }

int main(void) {
  transform t = choose(1);
  MAYALIAS((void*)t, (void*)first);
  int* r1 = t(&x);
  MAYALIAS(r1, &x);
  MAYALIAS(seen_by_first, &x);

  transform u = choose(0);
  MAYALIAS((void*)u, (void*)second);
  int* r2 = (*u)(&y);
  MAYALIAS(r2, &z);
  MAYALIAS(seen_by_second, &y);

  int* r3 = apply(first, &y);
  MAYALIAS(r3, &y);

  NOALIAS((void*)t, (void*)never_called);
  NOALIAS(seen_by_first, &z);
  NOALIAS(seen_by_second, &z);
  return never_called(&x) != &x;
}
