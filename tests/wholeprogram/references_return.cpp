// references_return.cpp - functions returning references: a reference to a
// global, to a field of the argument and to an array element; assigning to the
// call stores into the referent, taking its address gives the referent.
#include "alias_check.h"

struct pair {
  int* first;
  int* second;
};

static int gx, x, y;

static int& global_ref() { return gx; }
static int*& second_of(pair& p) { return p.second; }
static int*& element(int* (&table)[2], int i) { return table[i]; }

int main() {
  MUSTALIAS(&global_ref(), &gx);
  NOALIAS(&global_ref(), &x);

  pair p{&x, nullptr};
  second_of(p) = &y;
  MAYALIAS(p.second, &y);
  MAYALIAS(&second_of(p), &p.second);
  NOALIAS(p.first, &y);

  int*& r = second_of(p);
  r = &x;
  MAYALIAS(p.second, &x);
  NOALIAS(&r, &p.first);

  int* table[2] = {nullptr, nullptr};
  element(table, 1) = &gx;
  MAYALIAS(table[1], &gx);
  MAYALIAS(&element(table, 0), &table[0]);
  return 0;
}
