#include "terminal/posix/screen_output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <string_view>

namespace balanzo {
namespace {

// The terminal on `sharedFd` opened anew for writing, non-blocking; -1 when
// it is no terminal or cannot be opened (or the name leads elsewhere).
int reopenTerminal(int sharedFd) {
  if (!isatty(sharedFd)) return -1;
  char name[PATH_MAX];
  if (ttyname_r(sharedFd, name, sizeof name) != 0) return -1;
  const int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat shared = {};
  struct stat opened = {};
  if (fstat(sharedFd, &shared) != 0 || fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode) ||
      shared.st_rdev != opened.st_rdev) {
    close(fd);
    return -1;
  }
  return fd;
}

// The pipe on `sharedFd` opened anew for writing, non-blocking, where the
// system has /proc/self/fd (Linux); -1 elsewhere, or without a reader.
int reopenPipe(int sharedFd) {
  struct stat shared = {};
  if (fstat(sharedFd, &shared) != 0 || !S_ISFIFO(shared.st_mode)) return -1;
  constexpr std::string_view kFdFolder = "/proc/self/fd/";
  char name[32] = {};
  kFdFolder.copy(name, kFdFolder.size());
  std::to_chars(name + kFdFolder.size(), name + sizeof name - 1, sharedFd);
  const int fd = open(name, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat opened = {};
  if (fstat(fd, &opened) != 0 || opened.st_dev != shared.st_dev || opened.st_ino != shared.st_ino) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

ScreenOutput::ScreenOutput(int sharedFd) : sharedFd_(sharedFd) {
  ownFd_ = reopenTerminal(sharedFd);
  if (ownFd_ < 0) ownFd_ = reopenPipe(sharedFd);
}

ScreenOutput::~ScreenOutput() {
  if (ownFd_ >= 0) close(ownFd_);
}

}  // namespace balanzo
