/* callback_bsearch.c - bsearch calls the comparator with the key and
 * pointers into the array, and returns a pointer into the array. */
#include <stdlib.h>

#include "alias_check.h"

struct entry {
  int key;
  int* value;
};

int x, y;
struct entry entries[2];
const void* last_key;

static int by_key(const void* key, const void* element) {
  last_key = key;
  const struct entry* e = element;
  if (e == &entries[0]) MAYALIAS(e, &entries[0]);
  if (e == &entries[1]) MAYALIAS(e, &entries[1]);
  return *(const int*)key - e->key;
}

int main(void) {
  entries[0].key = 1;
  entries[0].value = &x;
  entries[1].key = 2;
  entries[1].value = &y;
  int wanted = 1;
  struct entry* found = bsearch(&wanted, entries, 2, sizeof entries[0], by_key);
  if (found == NULL) return 1;
  MAYALIAS(found, &entries[0]);
  MAYALIAS(found->value, &x);
  MAYALIAS(last_key, &wanted);
  int unrelated = 0;
  NOALIAS(last_key, &unrelated);
  return 0;
}
