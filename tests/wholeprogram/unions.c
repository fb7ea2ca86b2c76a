/* unions.c - unions holding pointers: a union read through the member it was
 * written through, a tagged union in a struct, a union of a pointer and an
 * integer, and a union on the heap. Nothing reads a member other than the
 * last one written. */
#include "alias_check.h"

#include <stdint.h>
#include <stdlib.h>

union slot {
  int* ip;
  char* cp;
  uintptr_t bits;
};

struct tagged {
  int tag;
  union slot u;
};

static int x;
static char text[4] = "abc";

int main(void) {
  union slot s;
  s.ip = &x;
  MAYALIAS(s.ip, &x);
  s.cp = text;
  MAYALIAS(s.cp, text);

  struct tagged t;
  t.tag = 1;
  t.u.ip = &x;
  struct tagged copy = t;
  MAYALIAS(copy.u.ip, &x);
  NOALIAS(copy.u.ip, text);

  union slot* h = malloc(sizeof *h);
  h->bits = 42;
  h->cp = &text[1];
  MAYALIAS(h->cp, &text[1]);
  NOALIAS(h->cp, &x);
  int ok = h->cp[0] == 'b' && copy.tag == 1;
  free(h);
  return !ok;
}
