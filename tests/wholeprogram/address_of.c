/* address_of.c - address-of: of variables, of arrays (the name and &a), of array
 * elements, of functions (the name and &f), and of struct fields. */
#include "alias_check.h"

static int answer(void) { return 42; }
static int other(void) { return 7; }

int main(void) {
  int x = 0, y = 0;
  int a[4] = {0};
  int b[2] = {0};
  struct {
    int f;
    int g;
  } s = {0, 0};

  int* px = &x;
  MUSTALIAS(px, &x);
  NOALIAS(px, &y);

  int* pa = a;     /* the array name is its address */
  int* pe = &a[2]; /* every element is the array's one object */
  int(*whole)[4] = &a;
  MAYALIAS(pa, &a[0]);
  MAYALIAS(pe - 2, pa);
  MAYALIAS(*whole, pa);
  NOALIAS(pa, b);
  NOALIAS(pe, &x);

  int (*fa)(void) = answer;
  int (*fb)(void) = &other;
  MAYALIAS((void*)fa, (void*)answer);
  MAYALIAS((void*)fb, (void*)&other);
  NOALIAS((void*)fa, (void*)fb);

  int* pf = &s.f;
  int* pg = &s.g;
  MAYALIAS(pf, &s.f);
  NOALIAS(pf, pg);
  NOALIAS(pg, &x);

  return fa() + fb() - 49 + *px + *pe + *pf + *pg;
}
