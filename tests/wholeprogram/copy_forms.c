/* copy_forms.c - copies that keep the object: plain assignment, casts through
 * other pointer types and void *, parentheses, the conditional operator, the
 * comma operator and chains of copies. */
#include "alias_check.h"

static int x, y, z;

static void conditional(int which) {
  int* p = which ? &x : &y;
  int* q = (which ? &y : &x);
  if (which) {
    MAYALIAS(p, &x);
    MAYALIAS(q, &y);
  } else {
    MAYALIAS(p, &y);
    MAYALIAS(q, &x);
  }
  NOALIAS(p, &z);
  NOALIAS(q, &z);
}

int main(void) {
  int* p = &x;
  int* q;
  q = p;
  MUSTALIAS(q, &x);

  void* v = p;
  char* c = (char*)v;
  int* back = (int*)(void*)c;
  MAYALIAS(v, &x);
  MAYALIAS(c, &x);
  MAYALIAS(back, p);
  NOALIAS(back, &y);

  int* paren = ((p));
  MAYALIAS(paren, &x);

  int* comma = (q = &z, p);
  MAYALIAS(comma, &x);
  MAYALIAS(q, &z);

  int *r, *s, *t;
  r = s = t = &y;
  MAYALIAS(r, &y);
  MAYALIAS(s, t);
  NOALIAS(r, &x);

  conditional(1);
  conditional(0);
  return *back + *comma + *r;
}
