/* hash_table.c - a small chained hash table: keys copied with strdup, values
 * stored as pointers, buckets an array of heap entry chains; lookup returns
 * what insert stored, and keys, values and entries stay apart. */
#include "alias_check.h"

#include <stdlib.h>
#include <string.h>

#define BUCKETS 8

struct entry {
  struct entry* next;
  char* key;
  int* value;
};
struct table {
  struct entry* bucket[BUCKETS];
};

static unsigned hash(const char* s) {
  unsigned h = 5381;
  while (*s) h = h * 33 + (unsigned char)*s++;
  return h % BUCKETS;
}

static void insert(struct table* t, const char* key, int* value) {
  struct entry* e = malloc(sizeof *e);
  e->key = strcpy(malloc(strlen(key) + 1), key);
  e->value = value;
  e->next = t->bucket[hash(key)];
  t->bucket[hash(key)] = e;
}

static struct entry* lookup(struct table* t, const char* key) {
  for (struct entry* e = t->bucket[hash(key)]; e; e = e->next)
    if (strcmp(e->key, key) == 0) return e;
  return NULL;
}

static int one = 1, two = 2, unstored = 3;

int main(void) {
  struct table t;
  memset(&t, 0, sizeof t);
  insert(&t, "one", &one);
  insert(&t, "two", &two);

  struct entry* e = lookup(&t, "two");
  MAYALIAS(e->value, &two);
  NOALIAS(e->value, &unstored);
  NOALIAS(e->key, e->value);
  NOALIAS((void*)e->key, e);
  MAYALIAS(lookup(&t, "one")->value, &one);

  for (int i = 0; i < BUCKETS; ++i)
    while (t.bucket[i]) {
      struct entry* next = t.bucket[i]->next;
      free(t.bucket[i]->key);
      free(t.bucket[i]);
      t.bucket[i] = next;
    }
  return 0;
}
