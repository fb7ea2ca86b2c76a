/* arrays_of_structs.c - an array of structs is one object whose fields stay
 * apart: elements written by index, by pointer to an element and by walking a
 * pointer through the array; a second array stays apart. */
#include "alias_check.h"

struct entry {
  const char* key;
  int* value;
};

static int one, two, three, lonely;

int main(void) {
  struct entry table[3];
  struct entry single[1];
  table[0].key = "one";
  table[0].value = &one;
  table[1].key = "two";
  table[1].value = &two;
  struct entry* e = &table[2];
  e->key = "three";
  e->value = &three;
  single[0].key = 0;
  single[0].value = &lonely;

  MAYALIAS(table[1].value, &two);
  MAYALIAS(e->value, &three);
  NOALIAS(table[0].value, (const void*)table[0].key);
  NOALIAS(table[2].value, single[0].value);

  int found = 0;
  for (struct entry* it = table; it != table + 3; ++it) {
    if (it->value == &two) {
      MAYALIAS(it, &table[1]);
      MAYALIAS(it->value, table[1].value);
      NOALIAS(it, single);
      found = 1;
    }
  }
  int i = 2;
  struct entry* byindex = table + i;
  MAYALIAS(byindex, e);
  MAYALIAS(&table[i].value, &e->value);
  NOALIAS(&table[i].value, &single[0].value);
  return !found + *byindex->value + *single[0].value;
}
