/* int_to_pointer.c - addresses kept in integers: a pointer cast to an
 * integer and back, an integer masked to tag and untag it, and an address
 * printed as text with %p and read back (with sscanf's %p, or strtoull made
 * a pointer) all point where the run does. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "alias_check.h"

int c, d;

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  intptr_t n = (intptr_t)&c;
  int* ip = (int*)n;
  MAYALIAS(ip, &c);

  uintptr_t tagged = (uintptr_t)&d | 1u;
  int* untagged = (int*)(tagged & ~(uintptr_t)1u);
  MAYALIAS(untagged, &d);

  /* The address is written as text and read back: nothing of the program
   * flows into the integer, but the address escaped through sprintf's %p,
   * and what sscanf's %p reads, like the integer made a pointer, may be
   * whatever escaped. */
  char text[32];
  sprintf(text, "%p", (void*)&c);
  void* parsed = NULL;
  sscanf(text, "%p", &parsed);
  MAYALIAS(parsed, &c);
  uintptr_t bits = (uintptr_t)parsed;
  MAYALIAS((int*)bits, &c);
  int* number = (int*)(uintptr_t)strtoull(text, NULL, 16);
  MAYALIAS(number, &c);
  return 0;
}
