// cpp_odd.cpp - legal but odd C++: an empty class and empty methods, a member
// function returning *this by reference used for self-assignment, a reference
// bound and never used, a pointer to a pointer to a reference's referent, and
// this compared with itself.
#include "alias_check.h"

struct Empty {
  void nothing() {}
  Empty& me() { return *this; }
};

struct Holder {
  int* p = nullptr;
  Holder& operator=(const Holder& o) {
    if (this != &o) p = o.p;
    return *this;
  }
  Holder& self() { return *this; }
};

int main() {
  Empty e;
  e.nothing();
  Empty& same = e.me();
  MAYALIAS(&same, &e);

  int x = 0;
  int& unused = x;
  (void)unused;

  Holder h;
  h.p = &x;
  h = h.self();
  MAYALIAS(h.p, &x);
  MAYALIAS(&h.self(), &h);

  int& rx = x;
  int* px = &rx;
  int** ppx = &px;
  MAYALIAS(*ppx, &x);
  NOALIAS(ppx, &x);
  return 0;
}
