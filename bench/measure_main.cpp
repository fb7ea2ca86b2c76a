// bench/measure_main.cpp - vantor_bench_measure: wall time and peak memory of a command.
//
// Runs one command as a child process and reports its wall-clock time (steady clock, from
// just before the fork to the moment the child is reaped) and its peak resident set size
// (ru_maxrss from wait4), so the benchmark scripts need neither GNU time nor a shell
// built-in. Optionally redirects the child's standard output and error to files and kills
// it after a timeout.
//
// usage: vantor_bench_measure [--stdout FILE] [--stderr FILE] [--timeout SECONDS]
//                             [--report FILE] -- COMMAND [ARGS...]
// The report is one line, written to FILE (or standard error):
//   wall_s=<seconds> cpu_s=<user + system seconds> maxrss_kb=<kilobytes>
//   status=<exit:N | signal:N | timeout>| signal:N | timeout>
// The exit status is the child's, 128 + N for a signal, 124 after a timeout.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile sig_atomic_t gTimedOut = 0;
pid_t gChild = -1;

void OnTimeout(int) {
  gTimedOut = 1;
  if (gChild > 0) kill(gChild, SIGKILL);
}

int Usage() {
  std::fprintf(stderr,
               "usage: vantor_bench_measure [--stdout FILE] [--stderr FILE] "
               "[--timeout SECONDS] [--report FILE] -- COMMAND [ARGS...]\n");
  return 2;
}

bool Redirect(const char* file, int target) {
  int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = dup2(fd, target) >= 0;
  close(fd);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const char* out = nullptr;
  const char* err = nullptr;
  const char* report = nullptr;
  double timeout = 0;
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    if (i + 1 >= argc) return Usage();
    if (std::strcmp(argv[i], "--stdout") == 0) {
      out = argv[++i];
    } else if (std::strcmp(argv[i], "--stderr") == 0) {
      err = argv[++i];
    } else if (std::strcmp(argv[i], "--report") == 0) {
      report = argv[++i];
    } else if (std::strcmp(argv[i], "--timeout") == 0) {
      timeout = std::strtod(argv[++i], nullptr);
    } else {
      return Usage();
    }
  }
  if (i >= argc) return Usage();

  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child < 0) {
    std::perror("vantor_bench_measure: fork");
    return 2;
  }
  if (child == 0) {
    if ((out != nullptr && !Redirect(out, STDOUT_FILENO)) ||
        (err != nullptr && !Redirect(err, STDERR_FILENO))) {
      std::perror("vantor_bench_measure: redirect");
      _exit(127);
    }
    execvp(argv[i], argv + i);
    std::fprintf(stderr, "vantor_bench_measure: %s: %s\n", argv[i], std::strerror(errno));
    _exit(127);
  }

  // Block in wait4 (no polling, so the meter costs nothing while the child runs); a timer
  // signal kills the child when the timeout expires, and wait4 then reaps it.
  gChild = child;
  if (timeout > 0) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnTimeout;
    sigaction(SIGALRM, &action, nullptr);
    struct itimerval timer;
    std::memset(&timer, 0, sizeof timer);
    timer.it_value.tv_sec = static_cast<time_t>(timeout);
    double fraction = timeout - static_cast<double>(timer.it_value.tv_sec);
    timer.it_value.tv_usec = static_cast<suseconds_t>(fraction * 1e6);
    if (timer.it_value.tv_sec == 0 && timer.it_value.tv_usec == 0) timer.it_value.tv_usec = 1;
    setitimer(ITIMER_REAL, &timer, nullptr);
  }
  int status = 0;
  struct rusage usage;
  std::memset(&usage, 0, sizeof usage);
  for (;;) {
    pid_t done = wait4(child, &status, 0, &usage);
    if (done == child) break;
    if (done < 0 && errno != EINTR) {
      std::perror("vantor_bench_measure: wait4");
      return 2;
    }
  }
  if (timeout > 0) {
    struct itimerval off;
    std::memset(&off, 0, sizeof off);
    setitimer(ITIMER_REAL, &off, nullptr);
  }
  gChild = -1;
  bool timedOut = gTimedOut != 0;
  std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;

  std::string state;
  int exitCode;
  if (timedOut) {
    state = "timeout";
    exitCode = 124;
  } else if (WIFSIGNALED(status)) {
    state = "signal:" + std::to_string(WTERMSIG(status));
    exitCode = 128 + WTERMSIG(status);
  } else {
    state = "exit:" + std::to_string(WEXITSTATUS(status));
    exitCode = WEXITSTATUS(status);
  }

  std::FILE* sink = stderr;
  if (report != nullptr && (sink = std::fopen(report, "w")) == nullptr) {
    std::perror("vantor_bench_measure: report");
    return 2;
  }
  double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::fprintf(sink, "wall_s=%.6f cpu_s=%.6f maxrss_kb=%ld status=%s\n", wall.count(), cpu,
               usage.ru_maxrss, state.c_str());
  if (sink != stderr) std::fclose(sink);
  return exitCode;
}
