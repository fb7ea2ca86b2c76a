/* int_to_pointer.c - addresses kept in integers: a pointer cast to an
 * integer and back, an integer masked to tag and untag it, and an integer
 * made a pointer whose origin the analysis cannot see (an address that
 * escaped through an external function) all point where the run does. */
#include <stdint.h>
#include <stdio.h>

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
   * flows into the integer, but the address escaped through sprintf's
   * arguments to the outside world. Text is not followed: a formatted
   * pointer does not escape. */
  char text[32];
  sprintf(text, "%p", (void*)&c);
  void* parsed = NULL;
  sscanf(text, "%p", &parsed);
  uintptr_t bits = (uintptr_t)parsed;
  EXPECTEDFAIL_MAYALIAS((int*)bits, &c);
  return 0;
}
