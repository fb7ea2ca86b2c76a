/* callbacks.c - callbacks with a context pointer: a visitor over an array, a
 * comparison passed to a sort, and a callback stored for later; the context
 * passed in reaches the callback's parameter. */
#include "alias_check.h"

#include <stdlib.h>

struct totals {
  int sum;
  int* largest;
};

typedef void (*visitor)(int* item, void* ctx);

static void for_each(int* items, int n, visitor v, void* ctx) {
  for (int i = 0; i < n; ++i) v(&items[i], ctx);
}

static int values[4] = {3, 9, 1, 4};
static struct totals totals;

static void add(int* item, void* ctx) {
  struct totals* t = ctx;
  MAYALIAS(t, &totals);
  MAYALIAS(item - (item - values), values);
  t->sum += *item;
  if (!t->largest || *item > *t->largest) t->largest = item;
}

static int compare(const void* a, const void* b) {
  const int* const* pa = a;
  const int* const* pb = b;
  return **pa - **pb;
}

struct timer {
  void (*fire)(void*);
  void* arg;
};

static int fired;
static void on_fire(void* arg) {
  MAYALIAS(arg, &fired);
  *(int*)arg = 1;
}

int main(void) {
  for_each(values, 4, add, &totals);
  MAYALIAS(totals.largest, &values[1]);
  NOALIAS(totals.largest, &totals);

  int* order[3] = {&values[0], &values[1], &values[2]};
  qsort(order, 3, sizeof order[0], compare);
  MAYALIAS(order[0], &values[2]);

  struct timer t = {on_fire, &fired};
  t.fire(t.arg);
  MAYALIAS((void*)t.fire, (void*)on_fire);
  return totals.sum != 17 || !fired;
}
