// Running part of a test in a forked child process, and as another user:
// the child reports through a pipe and ends with _exit, never returning
// into the test framework.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

// Runs `body` (returning the report text) in a forked child; `alongside`,
// when given, runs here with the child's process id meanwhile.
template <typename Body, typename Alongside = void (*)(pid_t)>
ChildOutcome inChild(Body body, Alongside alongside = [](pid_t) {}) {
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
  alongside(pid);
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

// --- Root without root: a user namespace of subordinate ids ---------------

// The first range of subordinate ids of this process's user in `file`
// (/etc/subuid or /etc/subgid: "name-or-id:first:count" lines), of at
// least `count` ids; false when there is none.
inline bool subordinateIds(const char* file, unsigned long id, unsigned long count, unsigned long& first) {
  const passwd* user = ::getpwuid(::getuid());
  const std::string name = user != nullptr ? user->pw_name : "";
  std::ifstream lines(file);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string owner, start, size;
    if (!std::getline(fields, owner, ':') || !std::getline(fields, start, ':') || !std::getline(fields, size)) {
      continue;
    }
    if ((owner == name || owner == std::to_string(id)) && std::stoul(size) >= count) {
      first = std::stoul(start);
      return true;
    }
  }
  return false;
}

// Runs newuidmap or newgidmap (package uidmap) for `pid`: inside 0 is this
// process's own id, inside 1 to 65536 its subordinate ids. An empty text,
// or why not.
inline std::string mapIds(const char* tool, const char* file, pid_t pid, unsigned long own) {
  constexpr unsigned long kCount = 65536;  // nobody (65534) and the tests' groups among them
  unsigned long first = 0;
  if (!subordinateIds(file, own, kCount, first)) {
    return std::string("no range of ") + std::to_string(kCount) + " subordinate ids for this user in " + file;
  }
  std::vector<std::string> words = {tool, std::to_string(pid), "0", std::to_string(own), "1",
                                    "1", std::to_string(first), std::to_string(kCount)};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  if (::posix_spawnp(&child, tool, nullptr, nullptr, argv.data(), environ) != 0) {
    return std::string(tool) + " cannot be run (package uidmap)";
  }
  int status = 0;
  waitFor(child, status);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : std::string(tool) + " refused the ranges";
}

// Runs `body` (returning the report text) in a forked child that is root:
// as this process is, or, for any other user, as the root of a user
// namespace of its own, where this user is root and the user's subordinate
// ids are the other users (nobody, 65534, and the tests' groups among
// them), so that the rules between users are tested without root. Where
// the system gives no such namespace, the report says why, as a skip.
template <typename Body>
ChildOutcome asRoot(Body body) {
  if (::geteuid() == 0) return inChild(body);
  int unshared[2];
  int mapped[2];
  if (::pipe(unshared) != 0 || ::pipe(mapped) != 0) {
    ADD_FAILURE() << errorText("pipe");
    return {};
  }
  const uid_t user = ::getuid();
  const gid_t group = ::getgid();
  // The child tells when it has its namespace; this process maps its ids
  // from outside and tells it to go on, or why not.
  return inChild([&] {
    ::close(unshared[0]);
    ::close(mapped[1]);
    const bool own = ::unshare(CLONE_NEWUSER) == 0;
    const std::string problem = own ? "" : errorText("no user namespace of our own");
    sendAll(unshared[1], own ? "u" : "x");
    ::close(unshared[1]);
    const std::string answer = receiveAll(mapped[0]);
    if (!problem.empty()) return std::string(skipMark) + problem;
    if (answer != "mapped") return std::string(skipMark) + answer;
    return std::string(body());
  }, [&](pid_t child) {
    ::close(unshared[1]);
    ::close(mapped[0]);
    std::string answer = "no namespace";
    if (receiveAll(unshared[0]) == "u") {
      answer = mapIds("newuidmap", "/etc/subuid", child, user);
      if (answer.empty()) answer = mapIds("newgidmap", "/etc/subgid", child, group);
      if (answer.empty()) answer = "mapped";
    }
    ::close(unshared[0]);
    sendAll(mapped[1], answer);
    ::close(mapped[1]);
  });
}

}  // namespace balanzo::testing
