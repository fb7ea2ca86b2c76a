/* realloc.c - realloc allocates and keeps its argument's targets: the result
 * reaches what the old block held whether or not the block moved, realloc of
 * NULL is a fresh site, and the result stays apart from other sites. */
#include "alias_check.h"

#include <stdint.h>
#include <stdlib.h>

static int x, y, z;

int main(void) {
  int** vec = malloc(2 * sizeof *vec);
  vec[0] = &x;
  vec[1] = &y;
  uintptr_t before = (uintptr_t)vec;
  int** volatile alias = vec; /* read after realloc only when the block stayed */

  int** shrunk = realloc(vec, 1 * sizeof *shrunk);
  MAYALIAS(shrunk[0], &x);
  /* No NOALIAS(shrunk[0], &z): grown below may be shrunk's own block, and
   * grown[1] = &z is a store into it wherever in the program it stands. */
  if ((uintptr_t)shrunk == before) MAYALIAS(shrunk, alias);

  int** grown = realloc(shrunk, 256 * sizeof *grown);
  grown[1] = &z;
  MAYALIAS(grown[0], &x);
  MAYALIAS(grown[1], &z);

  int* fresh = realloc(NULL, sizeof *fresh);
  int* unrelated = malloc(sizeof *unrelated);
  NOALIAS(fresh, unrelated);
  NOALIAS((void*)grown, fresh);
  NOALIAS((void*)grown, unrelated);

  free(unrelated);
  free(fresh);
  free(grown);
  return 0;
}
