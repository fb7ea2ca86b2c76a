/* variable_offset.c - pointer arithmetic by an amount the analysis cannot
 * know, from the address of a field: C lays the fields of one object out in
 * one block, so the result may point to any field of it (here a struct read
 * as an array of its pointer fields). A constant offset and the address of a
 * whole array stay where they are. */
#include "alias_check.h"

struct pair {
  int* first;
  int* second;
};

int a, b, c;

static int step(int argc) { return argc > 0 ? 1 : 0; }

int main(int argc, char** argv) {
  (void)argv;
  struct pair s;
  s.first = &a;
  s.second = &b;
  int i = step(argc);

  int** p = &s.first + i;
  if (i == 1) MAYALIAS(*p, &b);
  if (i == 0) MAYALIAS(*p, &a);

  int** q = &s.first;
  q += i;
  if (i == 1) MAYALIAS(q, &s.second);

  /* n + p: the offset on the left. */
  int** r = i + &s.first;
  if (i == 1) MAYALIAS(*r, &b);

  /* Another object stays out of reach. */
  int* other = &c;
  NOALIAS(*p, other);
  return 0;
}
