// class_callbacks.cpp - callbacks in C++: free functions and static member
// functions stored as plain function pointers in an object, called with a
// pointer to the object that owns them.
#include "alias_check.h"

struct Button;
using Handler = void (*)(Button* self, int* arg);

struct Button {
  Handler on_click = nullptr;
  int* last_arg = nullptr;
  Button* last_self = nullptr;
  void click(int* arg) { on_click(this, arg); }
  static void remember(Button* self, int* arg) {
    self->last_arg = arg;
    self->last_self = self;
  }
};

static int* free_seen;
static void free_handler(Button*, int* arg) { free_seen = arg; }

static int x, y;

int main() {
  Button ok;
  ok.on_click = &Button::remember;
  ok.click(&x);
  MAYALIAS(ok.last_arg, &x);
  MAYALIAS(ok.last_self, &ok);
  MAYALIAS((void*)ok.on_click, (void*)Button::remember);

  Button cancel;
  cancel.on_click = free_handler;
  cancel.click(&y);
  MAYALIAS(free_seen, &y);
  NOALIAS((void*)cancel.on_click, (void*)Button::remember);
  return 0;
}
