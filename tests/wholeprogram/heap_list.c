/* heap_list.c - a singly linked list on the heap: nodes from one allocation
 * site, their data and next fields, push, walk and find; a list of another
 * node site stays apart from the first. */
#include "alias_check.h"

#include <stdlib.h>

struct node {
  struct node* next;
  int* data;
};

static int a, b, c, d;

static struct node* push(struct node* head, int* data) {
  struct node* n = malloc(sizeof *n);
  n->next = head;
  n->data = data;
  return n;
}

static struct node* find(struct node* head, int* data) {
  for (struct node* n = head; n; n = n->next)
    if (n->data == data) return n;
  return 0;
}

int main(void) {
  struct node* list = 0;
  list = push(list, &a);
  list = push(list, &b);
  list = push(list, &c);

  struct node* spare = malloc(sizeof *spare);
  spare->next = 0;
  spare->data = &d;

  struct node* hit = find(list, &b);
  MAYALIAS(hit->data, &b);
  MAYALIAS(list->next, hit);
  MAYALIAS(hit->next->data, &a);
  NOALIAS(hit, spare);
  NOALIAS(hit->next, hit->data);
  NOALIAS(hit->data, spare->data);
  NOALIAS(list->next, (void*)&list);

  int sum = 0;
  while (list) {
    struct node* next = list->next;
    sum += *list->data;
    free(list);
    list = next;
  }
  free(spare);
  return sum;
}
