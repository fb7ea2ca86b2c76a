/* varargs.c - variadic arguments: pointers passed through ... reach what va_arg
 * reads in that function, from every call of it; another variadic function
 * keeps its own. */
#include "alias_check.h"

#include <stdarg.h>
#include <stddef.h>

static int x, y, z, w;

static int* nth(int n, ...) {
  va_list ap;
  va_start(ap, n);
  int* p = NULL;
  for (int i = 0; i <= n; ++i) p = va_arg(ap, int*);
  va_end(ap);
  return p;
}

struct sink {
  int* last;
};

static void store_all(struct sink* s, ...) {
  va_list ap;
  va_start(ap, s);
  for (int* p = va_arg(ap, int*); p; p = va_arg(ap, int*)) s->last = p;
  va_end(ap);
}

int main(void) {
  int* a = nth(0, &x, &y);
  int* b = nth(1, &x, &y);
  MAYALIAS(a, &x);
  MAYALIAS(b, &y);
  NOALIAS(a, &w);

  struct sink s = {NULL};
  store_all(&s, &z, &w, (int*)NULL);
  MAYALIAS(s.last, &w);
  NOALIAS(s.last, &x);
  NOALIAS(b, &z);
  return 0;
}
