/* variable_offset.c - pointer arithmetic by an amount the analysis cannot
 * know, from the address of a field: C lays the fields of one object out in
 * one block, so the result may point to any field of it (here a struct read
 * as an array of its pointer fields). A constant offset and the address of a
 * whole array stay where they are. An index is the same step: q[i], &q[i],
 * *(q + i) and i[q] read, write and take any field, q[1] too; q[0] is the
 * field q points to, and an index into an array stays in it. */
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

  /* Indexes from the address of a field. */
  int** f = &s.first;
  if (i == 1) MAYALIAS(f[i], &b);
  if (i == 1) MAYALIAS(&f[i], &s.second);
  if (i == 1) MAYALIAS(*(f + i), &b);
  if (i == 1) MAYALIAS(i[f], &b);
  MAYALIAS(f[1], &b);
  MAYALIAS(f[0], &a);
  NOALIAS(f[0], &b);

  /* A store through an index lands in the other field. */
  struct pair t;
  t.first = &a;
  t.second = &a;
  int** g = &t.first;
  g[i] = &c;
  if (i == 1) MAYALIAS(t.second, &c);

  /* An index into an array of pointers stays in the array. */
  int* row[2] = {&a, &c};
  NOALIAS(row[i], &b);

  /* Another object stays out of reach. */
  int* other = &c;
  NOALIAS(*p, other);
  NOALIAS(f[i], other);
  return 0;
}
