/* typed_fields.c - a record's cells are the fields its type declares. A
 * record read or written as another record type, through its first member,
 * through a char view (memcpy, a byte loop, an unknown byte offset), and a
 * string literal or an array of pointers read as a record: every write is
 * seen by the reads of the same memory. A call of the harness with the
 * record's address stands between a write through one type and a read
 * through another, so that the compiler reloads what the run compares. */
#include <stddef.h>
#include <string.h>

#include "alias_check.h"

struct inner {
  int* x;
  int* y;
};

struct outer {
  struct inner in;
  int* p;
};

struct holder {
  int* a;
  int* b;
};

struct other {
  int* q;
  int* r;
};

int ga, gb, gc, gd;

/* An offset the analysis cannot see as a constant. */
static size_t offset_of_b(int which) { return which ? offsetof(struct holder, b) : 0; }

int main(int argc, char** argv) {
  (void)argv;

  /* The first member's fields are the record's. */
  struct outer o;
  o.in.x = &ga;
  o.in.y = &gb;
  o.p = &gc;
  struct inner* pi = (struct inner*)&o;
  MAYALIAS(pi->x, &ga);
  MAYALIAS(pi->y, &gb);
  NOALIAS(pi->x, o.p);
  MAYALIAS(&pi->x, &o.in.x);

  /* A record written and read as an unrelated record type. */
  struct holder h;
  h.a = &ga;
  h.b = &gb;
  struct other* view = (struct other*)(void*)&h;
  MAYALIAS(view->q, &ga);
  MAYALIAS(view->r, &gb);
  view->r = &gc;
  MAYALIAS(view, &h);
  MAYALIAS(h.b, &gc);

  /* Byte copies through char views. */
  struct holder copy;
  memcpy((char*)&copy, (const char*)&h, sizeof h);
  MAYALIAS(copy.a, &ga);
  MAYALIAS(copy.b, &gc);
  struct holder bytes;
  char* to = (char*)&bytes;
  const char* from = (const char*)&h;
  for (size_t i = 0; i < sizeof h; ++i) to[i] = from[i];
  MAYALIAS(&bytes, to);
  MAYALIAS(bytes.a, &ga);
  MAYALIAS(bytes.b, &gc);

  /* An unknown byte offset from the record's address reaches every field. */
  struct holder k;
  k.a = &ga;
  k.b = &gd;
  int** pb = (int**)(void*)((char*)&k + offset_of_b(argc));
  MAYALIAS(*pb, &gd);
  *pb = &gb;
  MAYALIAS(pb, &k.b);
  MAYALIAS(k.b, &gb);

  /* A string literal read as a record: its address is its first field's. */
  const char* text = "abcdefghijklmnopqrstuvwxyz";
  const struct holder* literal = (const struct holder*)(const void*)text;
  MAYALIAS(&literal->a, text);

  /* An array of pointers read and written as a record. */
  int* slots[2] = {&ga, &gb};
  struct holder* as = (struct holder*)(void*)slots;
  MAYALIAS(as->a, &ga);
  MAYALIAS(as->b, &gb);
  as->b = &gd;
  MAYALIAS(as, slots);
  MAYALIAS(slots[1], &gd);
  return 0;
}
