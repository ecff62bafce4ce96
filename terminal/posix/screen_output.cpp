#include "terminal/posix/screen_output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

ScreenOutput::ScreenOutput(int sharedFd) : sharedFd_(sharedFd), ownFd_(reopenTerminal(sharedFd)) {}

ScreenOutput::~ScreenOutput() {
  if (ownFd_ >= 0) close(ownFd_);
}

}  // namespace balanzo
