/* macro_calls.c - calls that only a macro's body writes: seen by vantor -w --expanded. */
#include <stdlib.h>

struct handler {
  void (*run)(int *value);
};

static int last;

static void count(int *value) { last = *value; }
static void reset(int *value) { *value = 0; }

/* Each dispatch goes through the handler's pointer, written by the macro. */
#define DISPATCH(h, v) ((h)->run(v))
#define REGISTER(table, i, f) ((table)[i].run = (f))

int main(void) {
  struct handler table[2];
  int *value = malloc(sizeof *value);
  REGISTER(table, 0, count);
  REGISTER(table, 1, reset);
  DISPATCH(&table[0], value);
  DISPATCH(&table[1], value);
  free(value);
  return 0;
}
