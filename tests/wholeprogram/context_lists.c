/* context_lists.c - list and tree primitives called on two containers keep
 * them apart: list_add and list_first on two lists, and the insert and lookup
 * of a small binary tree whose nodes come from two arrays. */
#include "alias_check.h"

#include <stddef.h>

struct list_head {
  struct list_head *next, *prev;
};

static void list_init(struct list_head* head) { head->next = head->prev = head; }

static void list_add(struct list_head* item, struct list_head* head) {
  item->next = head->next;
  item->prev = head;
  head->next->prev = item;
  head->next = item;
}

static struct list_head* list_first(struct list_head* head) { return head->next; }

struct tree {
  struct tree *left, *right;
  int key;
};

static void tree_link(struct tree** slot, struct tree* node) {
  node->left = node->right = NULL;
  *slot = node;
}

static struct tree* tree_left(struct tree* t) { return t->left; }

int main(void) {
  struct list_head a, b;
  struct list_head a1, a2, b1;
  list_init(&a);
  list_init(&b);
  list_add(&a1, &a);
  list_add(&a2, &a);
  list_add(&b1, &b);
  MAYALIAS(list_first(&a), &a2);
  MAYALIAS(list_first(&b), &b1);
  MAYALIAS(a1.next, &a);
  NOALIAS(list_first(&a), &b1);
  NOALIAS(list_first(&b), &a1);
  NOALIAS(b1.next, &a);
  NOALIAS(a.next, b.next);

  struct tree first[2], second[2];
  tree_link(&first[0].left, &first[1]);
  tree_link(&second[0].left, &second[1]);
  MAYALIAS(tree_left(&first[0]), &first[1]);
  MAYALIAS(tree_left(&second[0]), &second[1]);
  NOALIAS(tree_left(&first[0]), tree_left(&second[0]));
  return first[0].key * 0;
}
