// ProgramRun.cpp - runs the real vantor binary and captures what it writes.
#include "ProgramRun.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vantor_test {

// Starts a program as a child process and collects its two output streams and how it ended in one
// ProgramRun. Both entry points share the fork, exec, poll and wait sequence below. Output is read
// to the end before the child is waited for, since a child blocked on a full pipe would never
// exit.
ProgramRun RunVantor(const std::vector<std::string>& arguments) {
  return RunProgram(VANTOR_BINARY, arguments);
}

ProgramRun RunProgram(const std::string& binary, const std::vector<std::string>& arguments,
                      const std::string& directory) {
  ProgramRun run;
  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0) return run;
  if (pipe(errPipe) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return run;
  }

  std::vector<std::string> argv{binary};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  // These point into argv's own strings, so argv must not change until execv has used them.
  for (std::string& a : argv) pointers.push_back(&a[0]);
  pointers.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    close(outPipe[0]);
    close(errPipe[0]);
    // Changing folder after the fork leaves the caller's folder alone; a relative binary path is
    // then looked up from the new one.
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  // While the parent held a writing end, read would never report end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  if (child < 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    return run;
  }

  // Read both streams together so that neither pipe can fill and stall the child.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int openStreams = 2;
  char buffer[4096];
  while (openStreams > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event counts, not just POLLIN, because a closed pipe may report only POLLHUP.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips negative descriptors, so the other stream can continue alone.
        fds[i].fd = -1;
        --openStreams;
      }
    }
  }
  for (const pollfd& fd : fds)
    if (fd.fd >= 0) close(fd.fd);

  int waitStatus = 0;
  while (waitpid(child, &waitStatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(waitStatus)) run.status = WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) run.signal = WTERMSIG(waitStatus);
  return run;
}

}  // namespace vantor_test
