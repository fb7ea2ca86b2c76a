/* handler_list.c - a heap linked list of structs holding function pointers
 * and their data: handlers registered at run time, then dispatched by walking
 * the list and calling each node's callback on its node's data. */
#include "alias_check.h"

#include <stdlib.h>

struct event {
  int kind;
  int* payload;
};

struct handler {
  struct handler* next;
  void (*run)(struct event*, void*);
  void* data;
};

static struct handler* handlers;

static void subscribe(void (*run)(struct event*, void*), void* data) {
  struct handler* h = malloc(sizeof *h);
  h->run = run;
  h->data = data;
  h->next = handlers;
  handlers = h;
}

static int log_count;
static int* last_payload;

static void logger(struct event* e, void* data) {
  MAYALIAS(data, &log_count);
  ++*(int*)data;
  last_payload = e->payload;
}

struct counter {
  int seen;
  struct event* last;
};
static struct counter counts;

static void tally(struct event* e, void* data) {
  struct counter* c = data;
  MAYALIAS(c, &counts);
  c->seen++;
  c->last = e;
}

static void publish(struct event* e) {
  for (struct handler* h = handlers; h; h = h->next) h->run(e, h->data);
}

int main(void) {
  int body = 5;
  struct event ev = {1, &body};
  subscribe(logger, &log_count);
  subscribe(tally, &counts);
  publish(&ev);

  MAYALIAS(last_payload, &body);
  MAYALIAS(counts.last, &ev);
  MAYALIAS((void*)handlers->run, (void*)tally);
  MAYALIAS((void*)handlers->next->run, (void*)logger);
  NOALIAS(handlers->data, handlers);
  NOALIAS(last_payload, counts.last);

  while (handlers) {
    struct handler* next = handlers->next;
    free(handlers);
    handlers = next;
  }
  return log_count != 1 || counts.seen != 1;
}
