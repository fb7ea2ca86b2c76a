/* main.c - globals with external linkage declared extern here and defined in
 * state.c: a store in one unit is seen by a load in the other, and the fields
 * of a global struct stay apart. */
#include "alias_check.h"

extern int shared_value;
extern int other_value;
extern int* shared_ptr;
extern int* table[4];
struct registry {
  int* first;
  int* second;
};
extern struct registry reg;
void publish(int* p);

int main(void) {
  publish(&shared_value);
  MAYALIAS(shared_ptr, &shared_value);
  NOALIAS(shared_ptr, &other_value);
  MAYALIAS(table[1], &other_value);
  MAYALIAS(reg.second, &shared_value);

  reg.first = &other_value;
  NOALIAS(reg.first, reg.second);

  int* p = shared_ptr;
  *p = 3;
  return shared_value - 3;
}
