/* memcpy_unknown_type.c - memcpy between objects whose type the call does
 * not show (void pointers, a byte buffer): every pointer of the source may
 * land in any cell of the destination. */
#include <string.h>

#include "alias_check.h"

struct holder {
  int* p;
  int* q;
};

int x, y;

static void copy_bytes(void* to, const void* from, size_t size) { memcpy(to, from, size); }

int main(void) {
  struct holder s;
  s.p = &x;
  s.q = &y;
  struct holder d;
  void* to = &d;
  const void* from = &s;
  memcpy(to, from, sizeof s);
  MAYALIAS(d.p, &x);
  MAYALIAS(d.q, &y);

  struct holder e;
  copy_bytes(&e, &s, sizeof s);
  MAYALIAS(e.p, &x);
  MAYALIAS(e.q, &y);

  unsigned char buffer[sizeof(struct holder)];
  memcpy(buffer, &s, sizeof s);
  struct holder f;
  memcpy(&f, buffer, sizeof f);
  MAYALIAS(f.q, &y);
  return 0;
}
