/* pointer_arithmetic.c - arithmetic keeps the object: p + n, n + p, p - n,
 * ++ and -- in both positions, compound assignment, indexing and &p[i], on
 * int arrays, char views of them and arrays of structs. */
#include "alias_check.h"

struct cell {
  int v;
  int w;
};

int main(void) {
  int a[8] = {0};
  int other[8] = {0};
  struct cell cells[4] = {{0, 0}};

  int* p = a;
  int* q = p + 3;
  int* r = 2 + p;
  MAYALIAS(q - 3, p);
  MAYALIAS(r, &a[2]);
  NOALIAS(q, other);

  int* s = p;
  s++;
  ++s;
  MAYALIAS(s, &a[2]);
  s--;
  --s;
  MAYALIAS(s, a);
  int* t = s++;
  MAYALIAS(t, a);
  MAYALIAS(s, &a[1]);

  s += 4;
  MAYALIAS(s, &a[5]);
  s -= 5;
  MAYALIAS(s, &p[0]);
  NOALIAS(s, &other[0]);

  char* bytes = (char*)a + sizeof(int);
  MAYALIAS(bytes, &a[1]);

  struct cell* c = cells;
  c += 2;
  MAYALIAS(c, &cells[2]);
  MAYALIAS(&c[-1], &cells[1]);
  MAYALIAS(&c->w, &cells[2].w);
  NOALIAS(&c->w, a);

  int** pp = &q;
  *pp += 1;
  MAYALIAS(q, &a[4]);
  return *q + *r + c->v;
}
