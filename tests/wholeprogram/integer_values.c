/* integer_values.c - an int, a short or a _Bool holds no address: what a
 * function returning int gives back, what an int parameter or field is
 * given and what int arithmetic makes carry no object, even when they are
 * computed from pointers (a hash of an address, a comparator's difference).
 * A long still may: an address kept in a long comes back. */
#include <stddef.h>

#include "alias_check.h"

struct item {
  int id;
  int* ref;
};

int a, b;
int table[8];

/* A hash of an address: a number, not the address. */
static int hash(const void* p) { return (int)(((unsigned long)p ^ 0x5bd1e995ul) & 7); }

/* A comparator's difference of two fields. */
static int compare(const struct item* x, const struct item* y) { return x->id - y->id; }

/* An int parameter, used as an offset. */
static int* slot(int key) { return table + (key & 7); }

static long keep(int* p) { return (long)p; }

int main(void) {
  struct item first = {1, &a};
  struct item second = {2, &b};

  int h = hash(&a);
  int* bucket = table + h;
  NOALIAS(bucket, &a);
  MAYALIAS(bucket, &table[h]);

  int order = compare(&first, &second);
  int* at = slot(order + 3);
  NOALIAS(at, &a);
  MAYALIAS(at, &table[(order + 3) & 7]);

  /* An int parameter given an address made a number. */
  int* keyed = slot((int)(long)&b);
  NOALIAS(keyed, &b);
  MAYALIAS(keyed, &table[(int)(long)&b & 7]);

  /* A field of type int given an address made a number. */
  struct item tagged = {0, NULL};
  tagged.id = (int)((unsigned long)&b & 7);
  int* mixed = table + (tagged.id & 7);
  NOALIAS(mixed, &b);
  MAYALIAS(mixed, &table[tagged.id & 7]);

  /* A long is as wide as an address: it carries it back. */
  int* back = (int*)keep(&a);
  MAYALIAS(back, &a);
  return 0;
}
