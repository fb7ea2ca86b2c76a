/* arrays_2d.c - arrays of two and three dimensions are one object each,
 * as one-dimensional ones: elements written and read by index, a row
 * decaying to a pointer, a matrix parameter, a matrix in a struct and an
 * initialised matrix. */
#include "alias_check.h"

struct grid {
  int* cells[2][3];
};

int a, b, c, d;

static int* corner(int* m[][2]) { return m[1][1]; }

int main(void) {
  int* m[2][2];
  m[0][0] = &a;
  m[1][1] = &b;
  int* r = m[0][0];
  MAYALIAS(r, &a);
  MAYALIAS(m[1][1], &b);
  int** row = m[1];
  MAYALIAS(row[1], &b);
  MAYALIAS(corner(m), &b);

  int* cube[2][2][2];
  cube[1][0][1] = &c;
  MAYALIAS(cube[1][0][1], &c);

  struct grid g;
  g.cells[1][2] = &d;
  MAYALIAS(g.cells[1][2], &d);
  struct grid* pg = &g;
  MAYALIAS(pg->cells[1][2], &d);

  int* init[2][2] = {{&a, &b}, {&c, &d}};
  MAYALIAS(init[1][0], &c);
  NOALIAS(init[1][0], &r);
  return 0;
}
