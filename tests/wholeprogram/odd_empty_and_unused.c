/* odd_empty_and_unused.c - legal but odd code: empty functions with and
 * without parameters, pointers declared and never used or never assigned,
 * null pointers, a function that only returns NULL, and an empty struct
 * statement; the one real pointer still resolves. */
#include "alias_check.h"

#include <stddef.h>

void nothing(void) {}
void ignores(int* p, char** q) {
  (void)p;
  (void)q;
}
int* nowhere(void) { return NULL; }
void* also_nowhere(void) { return 0; }

struct empty_user {
  int* unused;
};

int main(void) {
  int x = 0;
  int* never_assigned;
  int* null = NULL;
  int* zero = 0;
  int** unused_pp = NULL;
  struct empty_user u;
  (void)never_assigned;
  (void)unused_pp;
  (void)u;
  ;
  nothing();
  ignores(null, NULL);
  int* p = nowhere();
  void* v = also_nowhere();
  int* real = &x;
  NOALIAS(real, p);
  NOALIAS(real, v);
  NOALIAS(real, zero);
  MUSTALIAS(real, &x);
  return p != NULL || v != NULL || zero != NULL;
}
