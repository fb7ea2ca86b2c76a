/* dispatch_types.c - a call through a pointer calls only functions whose
 * parameters its arguments fit: handlers of every kind kept in one table of
 * `void *` make each load of it hold them all, but a call with one pointer to
 * a `struct dog` reaches neither the handler of a `struct cat` nor one that
 * takes two arguments, and their parameters get nothing from it. */
#include <stddef.h>

#include "alias_check.h"

struct dog {
  int* bone;
};

struct cat {
  int* toy;
};

struct dog* last_dog;
struct cat* last_cat;
struct dog* last_pair;

static void feed_dog(struct dog* d) { last_dog = d; }
static void feed_cat(struct cat* c) { last_cat = c; }
static void feed_pair(struct dog* d, int count) {
  if (count > 0) last_pair = d;
}

static void* handlers[3];

int main(void) {
  int bone, toy;
  struct dog rex = {&bone};
  struct cat tom = {&toy};
  struct dog fido = {&bone};
  handlers[0] = (void*)feed_dog;
  handlers[1] = (void*)feed_cat;
  handlers[2] = (void*)feed_pair;

  void (*for_dogs)(struct dog*) = (void (*)(struct dog*))handlers[0];
  for_dogs(&rex);
  void (*for_cats)(struct cat*) = (void (*)(struct cat*))handlers[1];
  for_cats(&tom);
  void (*for_pairs)(struct dog*, int) = (void (*)(struct dog*, int))handlers[2];
  for_pairs(&fido, 2);

  MAYALIAS(last_dog, &rex);
  NOALIAS(last_cat, &rex);
  NOALIAS(last_pair, &rex);
  MAYALIAS(last_cat, &tom);
  NOALIAS(last_dog, &tom);
  MAYALIAS(last_pair, &fido);
  NOALIAS(last_dog, &fido);
  return 0;
}
