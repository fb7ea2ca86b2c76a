// methods_this.cpp - member functions and this: setters and getters bind this
// to the receiver, a method returning this or *this, chained calls, calls on a
// pointer and on a reference, and a method calling another on this.
#include "alias_check.h"

class Box {
 public:
  void set(int* v) { item_ = v; }
  int* get() const { return item_; }
  Box* self() { return this; }
  Box& chain(int* v) {
    set(v);
    return *this;
  }
  int** slot() { return &this->item_; }

 private:
  int* item_ = nullptr;
};

static int x, y, z;

int main() {
  Box a;
  Box* pa = &a;
  MUSTALIAS(a.self(), &a);
  pa->set(&x);
  int* got = a.get();
  MAYALIAS(got, &x);
  NOALIAS(got, &z);

  Box b;
  Box& rb = b;
  rb.chain(&y).chain(&y);
  MAYALIAS(b.get(), &y);
  MAYALIAS(&rb.chain(&y), &b);
  MAYALIAS(b.self(), &b);
  NOALIAS(pa, &b);

  int** s = b.slot();
  MAYALIAS(*s, &y);
  NOALIAS(s, &got);
  return 0;
}
