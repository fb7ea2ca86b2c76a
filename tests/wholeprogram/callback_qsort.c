/* callback_qsort.c - qsort calls the comparator with pointers into the
 * array it sorts: an array of pointers, so the comparator's arguments point
 * to the array and what they point to are its elements. */
#include <stdlib.h>

#include "alias_check.h"

int a, b, c;
int* table[3];
const void* seen_left;
const void* seen_right;

static int by_address(const void* left, const void* right) {
  seen_left = left;
  seen_right = right;
  int* const* l = left;
  int* const* r = right;
  if (*l == &a) MAYALIAS(*l, &a);
  if (*r == &b) MAYALIAS(*r, &b);
  return (*l > *r) - (*l < *r);
}

int main(void) {
  table[0] = &c;
  table[1] = &a;
  table[2] = &b;
  qsort(table, 3, sizeof table[0], by_address);
  /* The last pair compared: two elements of the table, whichever they were. */
  for (int i = 0; i < 3; ++i) {
    if (seen_left == &table[i]) MAYALIAS(seen_left, &table[i]);
    if (seen_right == &table[i]) MAYALIAS(seen_right, &table[i]);
  }
  int* other = &c;
  NOALIAS(seen_left, &other);
  return 0;
}
