/*
 * Forks a child for a test body and brings its text back over a pipe, which the parent drains
 * before it reaps the child.
 */
#include "tests/support/ChildProcess.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <exception>

namespace kestravo::testsupport {

std::string RunInChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    ::close(fds[0]);
    std::string result;
    try {
      result = body();
    } catch (const std::exception& e) {
      result = std::string("exception in child: ") + e.what();
    }
    const char* p = result.data();
    size_t left = result.size();
    // A write may take only part of the text, so the loop goes on from where it stopped.
    while (left > 0) {
      const ssize_t n = ::write(fds[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<size_t>(n);
    }
    ::close(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string result;
  char buffer[512];
  // Reading ends once no write end is open, hence the parent's close of its own above. Waiting
  // first could hang on a text larger than the pipe holds.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return "child crashed: " + result;
  return result;
}

std::string BecomeNobody() {
  // Any user but root counts as done. Below, setuid comes last because it gives up the rights
  // setgid needs.
  if (::geteuid() != 0) return "";
  // The supplementary groups first: root's would otherwise stay.
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
    return std::string("SKIP: cannot become nobody: ") + std::strerror(errno);
  return "";
}

}  // namespace kestravo::testsupport
