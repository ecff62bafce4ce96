// A file being written (a logger's output, a bridge program's file): read
// from its start and followed as it grows. On Linux the wait is an inotify
// descriptor that wakes when the file is written; elsewhere (or without
// inotify) the source looks again every quarter second while the file
// stands still. A file
// made shorter (written anew) is read again from its start.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/inotify.h>
#endif

#include <cerrno>

#include "core/program_errors.h"
#include "live/posix/posix_sources.h"

namespace balanzo {

namespace {

constexpr Milliseconds kLookAgainMs = 250;

class FileSource : public ReadingSource {
 public:
  FileSource(std::string path, const Clock& clock) : path_(std::move(path)), clock_(clock) {}
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource() override {
    if (fd_ >= 0) ::close(fd_);
    if (watch_ >= 0) ::close(watch_);
  }

  int open() {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return errno;
#if defined(__linux__)
    watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ >= 0 && ::inotify_add_watch(watch_, path_.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB) < 0) {
      ::close(watch_);
      watch_ = -1;
    }
#endif
    return 0;
  }

  ReadResult read(std::string& appendTo) override {
    drainWatch();
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && info.st_size < offset_) {
      offset_ = 0;  // written anew
      ::lseek(fd_, 0, SEEK_SET);
    }
    char buffer[4096];
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got > 0) {
      offset_ += got;
      appendTo.append(buffer, static_cast<std::size_t>(got));
      lookAgainAtMs_.reset();
      return {ReadStatus::Data, {}};
    }
    if (got < 0 && errno != EAGAIN && errno != EINTR) return {ReadStatus::Error, openFailure(path_, errno)};
    if (watch_ < 0) lookAgainAtMs_ = clock_.nowMs() + kLookAgainMs;
    return {};
  }

  std::intptr_t waitHandle() const override { return watch_; }
  std::optional<Milliseconds> nextReadyMs() const override {
    if (watch_ < 0) return lookAgainAtMs_.value_or(clock_.nowMs());
    return std::nullopt;
  }
  std::string name() const override { return path_; }

 private:
  void drainWatch() {
#if defined(__linux__)
    if (watch_ < 0) return;
    alignas(inotify_event) char events[4096];
    while (::read(watch_, events, sizeof events) > 0) {
    }
#endif
  }

  std::string path_;
  const Clock& clock_;
  int fd_ = -1;
  int watch_ = -1;
  off_t offset_ = 0;
  std::optional<Milliseconds> lookAgainAtMs_;
};

}  // namespace

std::unique_ptr<ReadingSource> openFileSource(const std::string& path, const Clock& clock) {
  auto source = std::make_unique<FileSource>(path, clock);
  if (const int error = source->open(); error != 0) throw FatalError(openFailure(path, error), {}, kFailureStatus);
  return source;
}

}  // namespace balanzo
