/* read_only_memory.c - functions and string literals hold no pointers: a
 * slot array that keeps handlers, names and nodes side by side (told apart
 * by a tag, as trees and dispatch tables that share one array do) makes the
 * analysis see every slot as every kind, but a store through a node pointer
 * that may be a handler or a name does not make the handler or the name
 * hold what was stored, so a load through another such pointer does not
 * read it back. */
#include <stddef.h>

#include "alias_check.h"

struct node {
  int* value;
};

struct slot {
  int is_node;
  void* ptr;
};

int x, y;

static void handler(void) {}

int main(void) {
  struct node first = {NULL};
  struct node second = {&y};
  struct slot slots[2] = {{0, (void*)handler}, {1, &first}};
  struct slot others[3] = {{0, (void*)handler}, {0, (void*)"name"}, {1, &second}};

  for (int i = 0; i < 2; ++i) {
    struct node* node = slots[i].ptr;
    if (slots[i].is_node) node->value = &x;
  }
  MAYALIAS(first.value, &x);

  int* seen = NULL;
  for (int i = 0; i < 3; ++i) {
    struct node* node = others[i].ptr;
    if (others[i].is_node) seen = node->value;
  }
  MAYALIAS(seen, &y);
  NOALIAS(seen, &x);

  for (int i = 0; i < 2; ++i)
    if (!slots[i].is_node) ((void (*)(void))slots[i].ptr)();
  return 0;
}
