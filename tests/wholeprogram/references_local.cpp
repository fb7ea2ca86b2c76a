// references_local.cpp - local references: a reference is its referent at every
// use, so taking its address, assigning through it and binding a reference to
// a pointer (int *&) all act on the object it was bound to.
#include "alias_check.h"

struct pair {
  int* f;
  int* g;
};

int main() {
  int x = 0, y = 0;
  int& rx = x;
  MUSTALIAS(&rx, &x);
  NOALIAS(&rx, &y);

  int* p = &x;
  int*& rp = p;
  rp = &y;  // assigns p
  MAYALIAS(p, &y);
  MAYALIAS(&rp, &p);

  pair s{&x, nullptr};
  pair& rs = s;
  rs.g = &y;
  MAYALIAS(s.g, &y);
  MAYALIAS(rs.f, &x);
  NOALIAS(rs.f, rs.g);
  int*& field = rs.f;
  MAYALIAS(&field, &s.f);
  NOALIAS(&field, &s.g);

  const pair& cr = s;
  int* read = cr.g;
  MAYALIAS(read, &y);

  int arr[3] = {1, 2, 3};
  int(&ra)[3] = arr;
  int* first = ra;
  MAYALIAS(first, arr);
  NOALIAS(first, &x);
  return *p + *read + first[0] - 1;
}
