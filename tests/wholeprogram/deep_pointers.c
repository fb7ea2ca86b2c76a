/* deep_pointers.c - several levels of indirection: int **, int ***, int ****,
 * stores and loads at every depth, and a chain that ends in two different
 * variables. */
#include "alias_check.h"

int main(void) {
  int x = 1, y = 2;
  int *p1 = &x, *q1 = &y;
  int **p2 = &p1, **q2 = &q1;
  int*** p3 = &p2;
  int**** p4 = &p3;

  MAYALIAS(***p4, &x);
  MAYALIAS(**p4, &p1);
  MAYALIAS(*p4, &p2);
  NOALIAS(***p4, &p1);
  NOALIAS(*p3, p1);

  ***p4 = &y; /* p1 now points to y as well */
  MAYALIAS(p1, &y);
  MAYALIAS(**p3, q1);

  **p4 = q2; /* p2 now also points to q1 */
  MAYALIAS(*p3, &q1);
  MAYALIAS(**p3, &y);
  NOALIAS(p3, p4);

  return ****p4 - 2;
}
