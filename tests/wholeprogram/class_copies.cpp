// class_copies.cpp - copies of C++ objects carry their pointer fields: the
// implicit copy constructor and copy assignment, a user-written copy
// constructor, an object passed and returned by value.
#include "alias_check.h"

struct Pair {
  int* f;
  int* g;
};

struct Tracked {
  Tracked(int* p) : ptr(p), origin(this) {}
  Tracked(const Tracked& o) : ptr(o.ptr), origin(o.origin) {}
  int* ptr;
  const Tracked* origin;
};

static int x, y, z;

static Pair swapped(Pair p) {
  Pair r{p.g, p.f};
  return r;
}

int main() {
  Pair a{&x, &y};
  Pair b(a);
  Pair c{nullptr, nullptr};
  c = b;
  MAYALIAS(b.f, &x);
  MAYALIAS(c.g, &y);
  NOALIAS(c.f, c.g);
  NOALIAS(c.f, &z);

  Pair s = swapped(a);
  MAYALIAS(s.f, &y);
  MAYALIAS(s.g, &x);
  NOALIAS(s.g, &z);

  Tracked t(&z);
  Tracked u = t;
  MAYALIAS(u.ptr, &z);
  MAYALIAS(u.origin, &t);
  NOALIAS(u.ptr, &x);
  return 0;
}
