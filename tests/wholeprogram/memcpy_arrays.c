/* memcpy_arrays.c - memcpy and memmove copy what the source's objects point to
 * into the destination's objects: arrays of pointers on the stack and on the
 * heap, through pointer variables, and a move within one array. */
#include "alias_check.h"

#include <stdlib.h>
#include <string.h>

static int x, y, z, w;

int main(void) {
  int* src[2] = {&x, &y};
  int* dst[2] = {0, 0};
  memcpy(dst, src, sizeof src);
  MAYALIAS(dst[0], &x);
  MAYALIAS(dst[1], &y);
  NOALIAS(dst[0], &z);

  int* msrc[1] = {&z};
  int* mdst[1] = {0};
  memmove(mdst, msrc, sizeof msrc);
  MAYALIAS(mdst[0], &z);
  NOALIAS(mdst[0], &x);

  int** heap = malloc(2 * sizeof *heap);
  int** from = src;
  memcpy(heap, from, 2 * sizeof *heap);
  MAYALIAS(heap[1], &y);
  NOALIAS(heap[0], &w);

  int* ring[3] = {&w, &w, &w};
  ring[2] = &x;
  memmove(ring, ring + 1, 2 * sizeof *ring);
  MAYALIAS(ring[1], &x);
  NOALIAS(ring[0], &y);

  free(heap);
  return 0;
}
