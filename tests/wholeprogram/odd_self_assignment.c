/* odd_self_assignment.c - self-assignments and no-op copies: p = p, *p = *p,
 * s = s, a field copied onto itself, a pointer assigned through itself, and
 * x = x through a long chain; targets are unchanged. */
#include "alias_check.h"

/* The self-assignments are the point here. */
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wself-assign"
#endif

struct link {
  struct link* self;
  int* value;
};

int main(void) {
  int x = 0, y = 0;
  int* p = &x;
  p = p;
  p = (p);
  p = (int*)(void*)p;
  MAYALIAS(p, &x);
  NOALIAS(p, &y);

  int** pp = &p;
  *pp = *pp;
  **pp = **pp;
  MAYALIAS(*pp, &x);

  struct link l = {&l, &y};
  l = l;
  l.value = l.value;
  l.self = l.self->self;
  l.self->value = l.self->value;
  MAYALIAS(l.self, &l);
  MAYALIAS(l.self->self->value, &y);
  NOALIAS(l.value, &x);
  return *p + *l.value;
}
