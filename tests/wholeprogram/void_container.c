/* void_container.c - a generic stack of void pointers on the heap: values of
 * several types pushed in, popped out and cast back; what comes out is what
 * went in, and the stack's own storage stays apart from its contents. */
#include "alias_check.h"

#include <stdlib.h>

struct stack {
  void** items;
  int size;
  int cap;
};

struct point {
  int* x;
};

static void push(struct stack* s, void* item) {
  if (s->size == s->cap) {
    s->cap = s->cap ? 2 * s->cap : 2;
    s->items = realloc(s->items, s->cap * sizeof *s->items);
  }
  s->items[s->size++] = item;
}

static void* pop(struct stack* s) { return s->items[--s->size]; }

static int value;
static char name[8] = "stack";

int main(void) {
  struct stack s = {0, 0, 0};
  struct point pt = {&value};
  push(&s, &value);
  push(&s, name);
  push(&s, &pt);

  struct point* back = pop(&s);
  MAYALIAS(back, &pt);
  MAYALIAS(back->x, &value);
  char* n = pop(&s);
  MAYALIAS(n, name);
  int* v = pop(&s);
  MAYALIAS(v, &value);

  NOALIAS(s.items, &value);
  NOALIAS(s.items, &pt);
  NOALIAS((void*)&s.items, s.items);
  free(s.items);
  return 0;
}
