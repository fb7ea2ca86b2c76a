/* load_store.c - loads (*q, q->f, q[i], s.f) and stores (*p = q, p->f = q,
 * p[i] = q) through pointers, each in the forms that read and write a pointer. */
#include "alias_check.h"

struct pair {
  int* f;
  int* g;
};

static int x, y, z;

int main(void) {
  int* p = &x;
  int** pp = &p;
  int* loaded = *pp; /* load *q */
  MAYALIAS(loaded, &x);

  int* slot = 0;
  int** ps = &slot;
  *ps = &y; /* store *p = q */
  MAYALIAS(slot, &y);
  NOALIAS(slot, &x);

  struct pair pr = {0, 0};
  struct pair* pq = &pr;
  pq->f = &x; /* store p->f = q */
  pq->g = &z;
  int* viaf = pq->f; /* load q->f */
  int* viag = pr.g;  /* load s.f */
  MAYALIAS(viaf, &x);
  MAYALIAS(viag, &z);
  NOALIAS(viaf, viag);
  (*pq).g = &y;
  MAYALIAS(pr.g, &y);

  int* table[3] = {0, 0, 0};
  int** pt = table;
  pt[1] = &z;         /* store p[i] = q */
  int* fromt = pt[1]; /* load q[i] */
  MAYALIAS(fromt, &z);
  MAYALIAS(table[1], &z);
  NOALIAS(fromt, &x);

  int*** ppp = &pp;
  **ppp = &z;
  MAYALIAS(p, &z);
  MAYALIAS(*pp, &z);
  return *loaded + *slot + *viaf + *viag + *fromt;
}
