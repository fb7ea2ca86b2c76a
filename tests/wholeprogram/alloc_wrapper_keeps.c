/* alloc_wrapper_keeps.c - a function that allocates and also keeps the block
 * (here on a global list) is no allocation wrapper: the list joins the blocks
 * of all its callers, and each caller's block is found through the list. */
#include "alias_check.h"

#include <stdlib.h>

struct item {
  struct item* next;
  int* value;
};

static struct item* all;
static int x, y;

static struct item* tracked_alloc(int* value) {
  struct item* it = malloc(sizeof *it);
  if (!it) abort();
  it->value = value;
  it->next = all;
  all = it;
  return it;
}

int main(void) {
  struct item* first = tracked_alloc(&x);
  struct item* second = tracked_alloc(&y);
  /* The list holds the second block, which points to the first. */
  MAYALIAS(all, second);
  MAYALIAS(all->next, first);
  MAYALIAS(second->next, first);
  MAYALIAS(first->value, &x);
  MAYALIAS(all->value, &y);
  free(second);
  free(first);
  return 0;
}
