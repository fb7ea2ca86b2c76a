/* fields.c - field sensitivity: each field of each struct object is its own
 * place, written and read directly, through pointers to the struct and through
 * pointers to the field; two structs of one type stay apart. */
#include "alias_check.h"

struct conn {
  int* in;
  int* out;
  char* name;
};

static int rx, tx, other_rx;
static char label[8];

static void wire(struct conn* c, int* in, int* out) {
  c->in = in;
  c->out = out;
}

int main(void) {
  struct conn a, b;
  wire(&a, &rx, &tx);
  b.in = &other_rx;
  b.out = 0;
  a.name = label;
  b.name = 0;

  MAYALIAS(a.in, &rx);
  MAYALIAS(a.out, &tx);
  MAYALIAS(a.name, label);
  NOALIAS(a.in, a.out);
  NOALIAS(a.name, a.in);
  MAYALIAS(b.in, &other_rx);
  NOALIAS(b.in, a.in);

  struct conn* pa = &a;
  int** field = &pa->out;
  *field = &other_rx; /* a.out only */
  MAYALIAS(a.out, &other_rx);
  NOALIAS(pa->in, &other_rx);
  MAYALIAS(field, &a.out);
  NOALIAS(field, &a.in);
  return *a.in + *a.out + *b.in;
}
