/* later_functions.c - a body that names functions defined after it: each is
 * made as the walk meets it, while the walk is still inside the first body,
 * whose parameters and locals must still be its own afterwards. */
#include "alias_check.h"

/* main hands choose a table holding h0 and h1. choose overwrites both slots with functions whose
   bodies come further down, calls one through the table and returns one of its two pointer
   arguments. main then checks that pointer and the second slot, and calls through both slots for
   its exit status. */
typedef int (*handler)(int*);

static int h0(int* p) { return *p; }
static int h1(int* p) { return *p + 1; }

static int x, y;

static int* choose(int* first, int* second, handler* table);

static int a0(int* p);
static int a1(int* p);
static int a2(int* p);
static int a3(int* p);
static int a4(int* p);
static int a5(int* p);
static int a6(int* p);
static int a7(int* p);
static int a8(int* p);
static int a9(int* p);
static int b0(int* p);
static int b1(int* p);
static int b2(int* p);
static int b3(int* p);
static int b4(int* p);
static int b5(int* p);
static int b6(int* p);
static int b7(int* p);
static int b8(int* p);
static int b9(int* p);

static int* choose(int* first, int* second, handler* table) {
  /* The order matters: a0 is index 0 and b9 is index 19, the two entries picked below. */
  handler later[] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9,
                     b0, b1, b2, b3, b4, b5, b6, b7, b8, b9};
  int* kept = first;
  table[0] = later[0];
  table[1] = later[19];
  /* y is never written and stays 0, so a0 returns 0 and kept remains first. */
  if (table[0](second) > 100) kept = second;
  MAYALIAS(kept, first);
  return kept;
}

static int a0(int* p) { return *p; }
static int a1(int* p) { return *p; }
static int a2(int* p) { return *p; }
static int a3(int* p) { return *p; }
static int a4(int* p) { return *p; }
static int a5(int* p) { return *p; }
static int a6(int* p) { return *p; }
static int a7(int* p) { return *p; }
static int a8(int* p) { return *p; }
static int a9(int* p) { return *p; }
static int b0(int* p) { return *p; }
static int b1(int* p) { return *p; }
static int b2(int* p) { return *p; }
static int b3(int* p) { return *p; }
static int b4(int* p) { return *p; }
static int b5(int* p) { return *p; }
static int b6(int* p) { return *p; }
static int b7(int* p) { return *p; }
static int b8(int* p) { return *p; }
static int b9(int* p) { return *p; }

int main(void) {
  handler table[2] = {h0, h1};
  int* r = choose(&x, &y, table);
  MAYALIAS(r, &x);
  MAYALIAS((void*)table[1], (void*)b9);
  /* Both slots now return *r, which is x, so the result is 0; h1 left in slot 1 would make it 1. */
  return table[0](r) + table[1](r) - 2 * x;
}
