/* main.c - functions without a body that return a pointer: each returns one
 * object of its own, the same for every call of that function and apart from
 * the program's variables that never escaped. Under the escape model what
 * one unknown function returns escapes and another may give it back, so two
 * such functions' results cannot be told apart: those assertions are
 * expected failures of a sound analysis. getenv from the C library returns
 * a static object of its own. */
#include "alias_check.h"

#include <stdlib.h>

int* counter_slot(void);
int* other_slot(void);
char* make_name(const char* prefix);

struct holder {
  int* slot;
  char* name;
};

int main(void) {
  int local = 0;
  char text[8] = "abc";

  int* c1 = counter_slot();
  int* c2 = counter_slot();
  MAYALIAS(c1, c2);
  NOALIAS(c1, &local);

  int* o = other_slot();
  EXPECTEDFAIL_NOALIAS(c1, o);

  struct holder h;
  h.slot = counter_slot();
  h.name = make_name("n");
  MAYALIAS(h.slot, c1);
  NOALIAS(h.name, text);
  EXPECTEDFAIL_NOALIAS((void*)h.name, h.slot);
  MAYALIAS(h.name, make_name("m"));

  char* env = getenv("PATH");
  NOALIAS(env, text);
  NOALIAS(env, h.name);
  NOALIAS((void*)env, c1);

  *c1 += 1;
  return *c2 - 1 + local;
}
