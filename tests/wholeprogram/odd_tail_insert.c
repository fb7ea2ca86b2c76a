/* odd_tail_insert.c - a pointer to the link field walked along a list
 * (p = &(*p)->next) to append at the tail and to unlink a node; the walking
 * pointer points at the head variable or at the next field of the nodes. */
#include "alias_check.h"

#include <stdlib.h>

struct node {
  struct node* next;
  int* value;
};

static int a, b, c;

static void append(struct node** head, int* value) {
  struct node** pp = head;
  while (*pp) pp = &(*pp)->next;
  *pp = malloc(sizeof **pp);
  (*pp)->next = NULL;
  (*pp)->value = value;
}

static void unlink_value(struct node** head, int* value) {
  for (struct node** pp = head; *pp; pp = &(*pp)->next)
    if ((*pp)->value == value) {
      struct node* gone = *pp;
      *pp = gone->next;
      free(gone);
      return;
    }
}

int main(void) {
  struct node* head = NULL;
  append(&head, &a);
  append(&head, &b);
  append(&head, &c);

  struct node** pp = &head;
  MAYALIAS(*pp, head);
  pp = &(*pp)->next;
  MAYALIAS(pp, &head->next);
  struct node** second = &head->next;
  MAYALIAS(second, pp);
  NOALIAS(second, &head);
  MAYALIAS((*pp)->value, &b);
  NOALIAS((*pp)->value, *pp);

  unlink_value(&head, &b);
  MAYALIAS(head->next->value, &c);
  while (head) {
    struct node* next = head->next;
    free(head);
    head = next;
  }
  return 0;
}
