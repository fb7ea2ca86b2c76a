/* recursion.c - recursive and mutually recursive functions: a recursive walk
 * returning the last node, a recursive build of a list, and two functions that
 * pass a pointer back and forth until one returns it. */
#include "alias_check.h"

#include <stdlib.h>

struct node {
  struct node* next;
  int* value;
};

static int a, b;

static struct node* build(int n, int* value) {
  if (n == 0) return 0;
  struct node* head = malloc(sizeof *head);
  head->value = value;
  head->next = build(n - 1, value);
  return head;
}

static struct node* last(struct node* n) { return n->next ? last(n->next) : n; }

static int* odd_step(int n, int* p);
static int* even_step(int n, int* p) { return n == 0 ? p : odd_step(n - 1, p); }
static int* odd_step(int n, int* p) { return n == 0 ? &b : even_step(n - 1, p); }

static void release(struct node* n) {
  if (!n) return;
  release(n->next);
  free(n);
}

int main(void) {
  struct node* list = build(4, &a);
  struct node* tail = last(list);
  MAYALIAS(tail, list->next->next->next);
  MAYALIAS(tail->value, &a);
  NOALIAS(tail->value, &b);
  NOALIAS(tail->next, tail->value);

  int* r = even_step(6, &a);
  MAYALIAS(r, &a);
  int* s = even_step(5, &a);
  MAYALIAS(s, &b);
  NOALIAS(r, tail);

  release(list);
  return 0;
}
