// constructors.cpp - constructors bind this: member initialiser lists, a body
// that assigns fields, a constructor that stores this somewhere, objects built
// on the stack, with new and as members of another object.
#include "alias_check.h"

struct Registry;

struct Widget {
  Widget(int* data, Registry* reg);
  int* data;
  Widget* self;
};

struct Registry {
  Widget* last = nullptr;
};

Widget::Widget(int* d, Registry* reg) : data(d), self(this) { reg->last = this; }

struct Panel {
  explicit Panel(int* d, Registry* reg) : main(d, reg), extra(nullptr) {}
  Widget main;
  int* extra;
};

static int x, y, z;

int main() {
  Registry reg;
  Widget w(&x, &reg);
  MAYALIAS(w.data, &x);
  MAYALIAS(w.self, &w);
  MAYALIAS(reg.last, &w);

  Widget* h = new Widget(&y, &reg);
  MAYALIAS(h->data, &y);
  MAYALIAS(h->self, h);
  MAYALIAS(reg.last, h);
  NOALIAS(h->self, &reg);

  Panel p(&z, &reg);
  MAYALIAS(p.main.data, &z);
  MAYALIAS(reg.last, &p.main);
  NOALIAS(p.extra, &z);
  NOALIAS(reg.last, &reg);
  delete h;
  return 0;
}
