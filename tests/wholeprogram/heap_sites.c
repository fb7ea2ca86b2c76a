/* heap_sites.c - one heap object per allocation site: two malloc sites stay
 * apart, a wrapper's site is an object per call of the wrapper (see
 * alloc_wrappers.c), and freeing changes nothing. */
#include "alias_check.h"

#include <stdlib.h>

struct box {
  int* item;
};

static int x, y, z;

static struct box* new_box(void) {
  struct box* b = malloc(sizeof *b);
  b->item = 0;
  return b;
}

int main(void) {
  int* first = malloc(sizeof *first);
  int* second = malloc(sizeof *second);
  NOALIAS(first, second);
  int* copy = first;
  MAYALIAS(copy, first);
  NOALIAS(copy, &x);

  /* Each box is an object of its own call of the wrapper. */
  struct box* b1 = new_box();
  struct box* b2 = new_box();
  NOALIAS(b1, b2);
  b1->item = &x;
  b2->item = &y;
  MAYALIAS(b1->item, &x);
  MAYALIAS(b2->item, &y);
  NOALIAS(b1->item, &z);

  struct box* direct = malloc(sizeof *direct);
  direct->item = &z;
  NOALIAS(direct, b1);
  NOALIAS(direct, b2);
  NOALIAS(direct->item, b1->item);

  int* in_loop[3];
  for (int i = 0; i < 3; ++i) in_loop[i] = malloc(sizeof(int));
  NOALIAS(in_loop[0], first);
  NOALIAS(in_loop[2], direct);

  for (int i = 0; i < 3; ++i) free(in_loop[i]);
  free(direct);
  free(b2);
  free(b1);
  free(second);
  free(first);
  return 0;
}
