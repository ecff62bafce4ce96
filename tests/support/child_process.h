// Running part of a test in a forked child process, and as another user:
// the child reports through a pipe and ends with _exit, never returning
// into the test framework.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

namespace balanzo::testing {

// The unprivileged user (and group) that tests run as "another user".
inline constexpr uid_t nobodyUser = 65534;
inline constexpr gid_t nobodyGroup = 65534;

inline std::string errorText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// How a child process ended and what it wrote to its pipe.
struct ChildOutcome {
  int status = 0;
  std::string report;

  bool killedBySigkill() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
  bool exitedNormally() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

inline void sendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t count = ::write(fd, data.data(), data.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(count));
  }
}

inline std::string receiveAll(int fd) {
  std::string data;
  char chunk[512];
  for (;;) {
    const ssize_t count = ::read(fd, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return data;
    data.append(chunk, static_cast<std::size_t>(count));
  }
}

inline void waitFor(pid_t pid, int& status) {
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Runs `body` (returning the report text) in a forked child.
template <typename Body>
ChildOutcome inChild(Body body) {
  ChildOutcome outcome;
  int channel[2];
  if (::pipe(channel) != 0) {
    ADD_FAILURE() << errorText("pipe");
    return outcome;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(channel[0]);
    int code = 0;
    std::string report;
    try {
      report = body();
    } catch (const std::exception& error) {
      report = std::string("unexpected exception: ") + error.what();
      code = 1;
    } catch (...) {
      report = "unexpected exception";
      code = 1;
    }
    sendAll(channel[1], report);
    ::_exit(code);
  }
  ::close(channel[1]);
  if (pid < 0) {
    ::close(channel[0]);
    ADD_FAILURE() << errorText("fork");
    return outcome;
  }
  outcome.report = receiveAll(channel[0]);
  ::close(channel[0]);
  waitFor(pid, outcome.status);
  return outcome;
}

inline constexpr std::string_view skipMark = "skip: ";

inline bool isSkip(const std::string& report) { return report.rfind(skipMark, 0) == 0; }

// Makes this process the user nobody for good (root only); an empty text,
// or what went wrong.
inline std::string becomeNobody() {
  if (::setgroups(0, nullptr) != 0 || ::setresgid(nobodyGroup, nobodyGroup, nobodyGroup) != 0 ||
      ::setresuid(nobodyUser, nobodyUser, nobodyUser) != 0) {
    return errorText("switching to the user nobody");
  }
  return {};
}

}  // namespace balanzo::testing
