/* returns.c - pointers through return values: a parameter returned, the
 * address of a global or of a field returned, nested calls f(g(p)), a result
 * stored straight into a field, and a pointer returned through an out
 * parameter. */
#include "alias_check.h"

struct pair {
  int* f;
  int* g;
};

static int x, y, gx;
static struct pair global_pair;

static int* identity(int* p) { return p; }
static int* global_address(void) { return &gx; }
static int** field_of(struct pair* s) { return &s->g; }
static int* pick_g(struct pair* s) { return s->g; }
static void out_param(int** out) { *out = &y; }

int main(void) {
  int* p = identity(&x);
  MAYALIAS(p, &x);

  int* g = global_address();
  MUSTALIAS(g, &gx);
  NOALIAS(g, &x);

  int** slot = field_of(&global_pair);
  MAYALIAS(slot, &global_pair.g);
  NOALIAS(slot, &global_pair.f);
  *slot = &y;
  MAYALIAS(global_pair.g, &y);

  int* nested = identity(identity(global_address()));
  MAYALIAS(nested, &gx);

  struct pair local = {0, 0};
  local.f = pick_g(&global_pair);
  MAYALIAS(local.f, &y);
  NOALIAS(local.g, &y);

  int* out = 0;
  out_param(&out);
  MAYALIAS(out, &y);
  NOALIAS(out, &gx);
  return *p + *g + *nested + *out;
}
