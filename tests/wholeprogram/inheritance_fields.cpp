// inheritance_fields.cpp - fields declared in a base class, written through the
// derived object and read through a base pointer or reference, and a derived
// field beside them; two objects of the class stay apart.
#include "alias_check.h"

struct Base {
  virtual ~Base() = default;
  int* base_ptr = nullptr;
};

struct Derived : Base {
  int* own_ptr = nullptr;
  void fill(int* a, int* b) {
    base_ptr = a;
    own_ptr = b;
  }
};

static int x, y, z;

static int* read_base(const Base& b) { return b.base_ptr; }

int main() {
  Derived d;
  d.fill(&x, &y);
  Base* pb = &d;
  MAYALIAS(pb->base_ptr, &x);
  NOALIAS(pb->base_ptr, d.own_ptr);
  MAYALIAS(read_base(d), &x);

  Derived other;
  other.base_ptr = &z;
  other.own_ptr = nullptr;
  NOALIAS(other.base_ptr, &x);
  NOALIAS(other.base_ptr, d.base_ptr);
  Base& rb = other;
  MAYALIAS(rb.base_ptr, &z);
  return 0;
}
