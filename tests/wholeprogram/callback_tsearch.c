/* callback_tsearch.c - the binary trees of search.h: tsearch calls the
 * comparator with keys and returns a node whose first member is the key;
 * twalk calls the action with nodes; tfind finds a node again. */
#define _GNU_SOURCE
#include <search.h>
#include <stddef.h>

#include "alias_check.h"

int one = 1, two = 2;
const void* compared;
const void* visited;

static int by_value(const void* left, const void* right) {
  compared = left;
  return *(const int*)left - *(const int*)right;
}

static void visit(const void* node, VISIT which, int depth) {
  (void)depth;
  if (which == leaf || which == postorder) visited = *(void* const*)node;
}

int main(void) {
  void* root = NULL;
  void* node = tsearch(&one, &root, by_value);
  if (node == NULL) return 1;
  MAYALIAS(*(void**)node, &one);
  tsearch(&two, &root, by_value);
  MAYALIAS(compared, &two);
  twalk(root, visit);
  if (visited == &two) MAYALIAS(visited, &two);
  if (visited == &one) MAYALIAS(visited, &one);
  void* again = tfind(&one, &root, by_value);
  if (again == NULL) return 1;
  MAYALIAS(*(void**)again, &one);
  return 0;
}
