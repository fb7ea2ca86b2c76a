/* typeof_declarations.c - locals declared with `__typeof__` of an expression
 * holding `&` or `*`, as kernel macros declare them (`__typeof__(*(ptr)) __x
 * = (x);`): the `&` inside is no reference, an initialiser that yields no
 * pointer gives nothing, and one that does gives what it yields. */
#include "alias_check.h"

struct key {
  int* slot;
  int value;
};

static int x, y;

int main(void) {
  struct key k = {&x, 1};
  __typeof__(*(&k.value)) copy = (1);
  __typeof__(*(&k.slot)) held = k.slot;
  __typeof__(&y) other = &y;
  MAYALIAS(held, &x);
  NOALIAS(held, &y);
  MAYALIAS(other, &y);
  return copy - 1 + (held != &x) + (other != &y);
}
