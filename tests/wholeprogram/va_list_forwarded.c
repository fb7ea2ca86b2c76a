/* va_list_forwarded.c - a va_list handed to another function: va_arg there
 * reads the variadic arguments of the function that started the list, also
 * two calls down and after va_copy. */
#include <stdarg.h>

#include "alias_check.h"

int a, b, c;

static int* second_of(va_list ap) {
  (void)va_arg(ap, int*);
  return va_arg(ap, int*);
}

static int* first_of(va_list ap) { return va_arg(ap, int*); }

static int* pass_on(va_list ap) { return first_of(ap); }

static int* pick_second(int n, ...) {
  va_list ap;
  va_start(ap, n);
  int* r = second_of(ap);
  va_end(ap);
  return r;
}

static int* pick_first_deep(int n, ...) {
  va_list ap;
  va_start(ap, n);
  int* r = pass_on(ap);
  va_end(ap);
  return r;
}

static int* pick_copied(int n, ...) {
  va_list ap;
  va_list copy;
  va_start(ap, n);
  va_copy(copy, ap);
  int* r = first_of(copy);
  va_end(copy);
  va_end(ap);
  return r;
}

int main(void) {
  MAYALIAS(pick_second(2, &a, &b), &b);
  MAYALIAS(pick_first_deep(1, &c), &c);
  MAYALIAS(pick_copied(1, &a), &a);
  return 0;
}
