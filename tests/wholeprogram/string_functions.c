/* string_functions.c - strdup and strndup allocate (one object per call site);
 * strcpy, strcat and strncpy return their first argument, whether that is an
 * array, a heap block or a pointer into one. */
/* strdup and strndup are POSIX. */
#define _POSIX_C_SOURCE 200809L
#include "alias_check.h"

#include <stdlib.h>
#include <string.h>

int main(void) {
  const char* source = "alias";
  char* d1 = strdup(source);
  char* d2 = strndup(source, 3);
  char* d3 = strdup(d1);
  NOALIAS(d1, source);
  NOALIAS(d1, d2);
  NOALIAS(d2, d3);
  NOALIAS(d3, d1);

  char buf[32];
  char other[32];
  char* r1 = strcpy(buf, source);
  char* r2 = strcat(buf, "-ed");
  char* r3 = strncpy(other, d2, sizeof other - 1);
  other[sizeof other - 1] = '\0';
  MUSTALIAS(r1, buf);
  MUSTALIAS(r2, buf);
  MUSTALIAS(r3, other);
  NOALIAS(r1, other);
  NOALIAS(r2, source);
  NOALIAS(r3, d2);

  char* heap = malloc(16);
  char* r4 = strcpy(heap, "x");
  char* r5 = strcat(heap + 1, "y");
  MAYALIAS(r4, heap);
  MAYALIAS(r5, &heap[1]);
  NOALIAS(r4, buf);
  NOALIAS(r5, d1);

  int ok = strcmp(buf, "alias-ed") == 0 && strcmp(heap, "xy") == 0;
  free(heap);
  free(d3);
  free(d2);
  free(d1);
  return !ok;
}
