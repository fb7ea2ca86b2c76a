/* heap_sites.c - one heap object per allocation site: two malloc sites stay
 * apart, a site inside a wrapper is one object for every caller of the
 * wrapper, and freeing changes nothing. */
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

  /* Both boxes are the wrapper's one object: their fields merge. */
  struct box* b1 = new_box();
  struct box* b2 = new_box();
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
