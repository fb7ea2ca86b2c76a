/* callback_pthread.c - pthread_create calls the start routine with its
 * argument; pthread_once calls its routine; pthread_join hands back what
 * the thread returned, through pthread_exit or from its start routine. */
#include <pthread.h>

#include "alias_check.h"

struct job {
  int* input;
  int* output;
};

int in, out, once_target;
int* once_seen;

static void* work(void* argument) {
  struct job* job = argument;
  job->output = job->input;
  pthread_exit(job->output);
  return NULL;
}

static void init_once(void) { once_seen = &once_target; }

static void* echo(void* argument) { return argument; }

int main(void) {
  struct job job = {&in, NULL};
  pthread_t thread;
  if (pthread_create(&thread, NULL, work, &job) != 0) return 1;
  void* result = NULL;
  pthread_join(thread, &result);
  MAYALIAS(job.output, &in);
  MAYALIAS(result, &in);
  NOALIAS(job.output, &out);

  pthread_t second;
  if (pthread_create(&second, NULL, echo, &out) != 0) return 1;
  void* echoed = NULL;
  pthread_join(second, &echoed);
  MAYALIAS(echoed, &out);

  static pthread_once_t once = PTHREAD_ONCE_INIT;
  pthread_once(&once, init_once);
  MAYALIAS(once_seen, &once_target);
  return 0;
}
