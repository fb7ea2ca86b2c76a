/* callback_atexit.c - a function registered with atexit is called (at
 * exit, after main returns): what it reads is checked there. */
#include <stdlib.h>

#include "alias_check.h"

int resource;
int other;
int* held;

static void release(void) {
  MAYALIAS(held, &resource);
  NOALIAS(held, &other);
}

int main(void) {
  held = &resource;
  if (atexit(release) != 0) return 1;
  return 0;
}
