/* callback_signal.c - handlers installed with signal and sigaction are
 * called when the signal is raised; signal returns the previous handler. */
#include <signal.h>
#include <string.h>

#include "alias_check.h"

int flag_a, flag_b;
int* volatile last;
int* volatile target_a = &flag_a;

static void on_usr1(int sig) {
  (void)sig;
  last = target_a;
}

static void on_usr2(int sig, siginfo_t* info, void* context) {
  (void)sig;
  (void)info;
  (void)context;
  last = &flag_b;
}

int main(void) {
  void (*before)(int) = signal(SIGUSR1, on_usr1);
  (void)before;
  raise(SIGUSR1);
  MAYALIAS(last, &flag_a);

  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = on_usr2;
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGUSR2, &action, NULL);
  raise(SIGUSR2);
  MAYALIAS(last, &flag_b);

  void (*previous)(int) = signal(SIGUSR1, SIG_DFL);
  MAYALIAS((void*)previous, (void*)on_usr1);
  return 0;
}
