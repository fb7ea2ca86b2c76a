/* other_allocators.c - calloc and aligned_alloc allocate like malloc: one
 * object per call site, apart from every other site and from variables. */
#include "alias_check.h"

#include <stdlib.h>

struct slot {
  int* value;
  struct slot* link;
};

static int v;

int main(void) {
  struct slot* zeroed = calloc(4, sizeof *zeroed);
  struct slot* aligned = aligned_alloc(64, 64 * sizeof *aligned);
  int* plain = malloc(sizeof *plain);
  int* more = calloc(1, sizeof *more);

  NOALIAS(zeroed, aligned);
  NOALIAS(zeroed, plain);
  NOALIAS(aligned, plain);
  NOALIAS(more, plain);

  zeroed[1].link = aligned;
  aligned->link = zeroed + 2;
  aligned->value = &v;
  MAYALIAS(zeroed[1].link, aligned);
  MAYALIAS(aligned->link, &zeroed[2]);
  NOALIAS(aligned->link, aligned);
  MAYALIAS(zeroed[1].link->value, &v);
  NOALIAS(zeroed->value, &v);

  free(more);
  free(plain);
  free(aligned);
  free(zeroed);
  return 0;
}
