/* dispatch_tables.c - function pointers in tables and in structs: an array of
 * handlers called by index, an operations struct with one member per action,
 * and a table of structs pairing a name with a handler. */
#include "alias_check.h"

#include <string.h>

struct request {
  int* body;
  int* reply;
};

static int reply_get, reply_put, stats;

static void on_get(struct request* r) { r->reply = &reply_get; }
static void on_put(struct request* r) { r->reply = &reply_put; }
static int* count(void) { return &stats; }

typedef void (*handler)(struct request*);

static handler by_code[] = {on_get, on_put};

struct ops {
  void (*handle)(struct request*);
  int* (*counter)(void);
};

static const struct ops default_ops = {.handle = on_put, .counter = count};

struct route {
  const char* name;
  handler run;
};

static const struct route routes[] = {{"get", on_get}, {"put", &on_put}};

int main(void) {
  int body = 0;
  struct request rq = {&body, 0};

  by_code[0](&rq);
  MAYALIAS(rq.reply, &reply_get);
  MAYALIAS((void*)by_code[1], (void*)on_put);

  const struct ops* ops = &default_ops;
  struct request other = {0, 0};
  ops->handle(&other);
  MAYALIAS(other.reply, &reply_put);
  int* c = ops->counter();
  MAYALIAS(c, &stats);
  NOALIAS(c, rq.reply);

  struct request routed = {0, 0};
  for (size_t i = 0; i < sizeof routes / sizeof routes[0]; ++i)
    if (strcmp(routes[i].name, "put") == 0) routes[i].run(&routed);
  MAYALIAS(routed.reply, &reply_put);
  NOALIAS(routed.reply, &stats);
  NOALIAS(routed.body, &body);
  NOALIAS(rq.body, rq.reply);
  return 0;
}
