// virtual_calls.cpp - virtual calls through base pointers and references:
// each call reaches the overrides of the classes the receiver may point to, so
// a receiver that only ever holds one class calls only that class's override.
#include "alias_check.h"

static int circle_store, square_store, base_store;
static int *circle_seen, *square_seen;

struct Shape {
  virtual ~Shape() = default;
  virtual int* store() { return &base_store; }
  virtual void take(int* p) = 0;
};

struct Circle : Shape {
  int* store() override { return &circle_store; }
  void take(int* p) override { circle_seen = p; }
};

struct Square : Shape {
  int* store() override { return &square_store; }
  void take(int* p) override { square_seen = p; }
};

static int* store_of(Shape& s) { return s.store(); }

int main() {
  Circle c;
  Square sq;
  Shape* only_circle = &c;
  int* r = only_circle->store();
  MAYALIAS(r, &circle_store);
  NOALIAS(r, &square_store);
  NOALIAS(r, &base_store);

  int x = 0, y = 0;
  only_circle->take(&x);
  MAYALIAS(circle_seen, &x);

  Shape* any[2] = {&c, &sq};
  for (Shape* s : any) s->take(&y);
  MAYALIAS(square_seen, &y);
  NOALIAS(square_seen, &x);

  int* via_ref = store_of(sq);
  MAYALIAS(via_ref, &square_store);
  NOALIAS(via_ref, &circle_store);
  return 0;
}
