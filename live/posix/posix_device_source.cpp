// A serial device, a pty or a FIFO: a descriptor poll() waits on. A serial
// line is set raw, 8 data bits, no parity, one stop bit, at the baud; a pty
// takes the same settings. A device that goes away (unplugged, the other
// end of a pty closed, the writer of a FIFO gone) is opened again.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/program_errors.h"
#include "live/posix/posix_sources.h"
#include "live/reopen_schedule.h"

namespace balanzo {

namespace {

struct BaudEntry {
  int baud;
  speed_t speed;
};
constexpr BaudEntry kSpeeds[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},    {19200, B19200},
    {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
};

// 0, or the errno of the failure.
int setRawLine(int fd, int baud) {
  speed_t speed = B9600;
  bool known = false;
  for (const BaudEntry& entry : kSpeeds) {
    if (entry.baud == baud) speed = entry.speed, known = true;
  }
  if (!known) return EINVAL;
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) return errno;
  ::cfmakeraw(&settings);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  // VMIN 1: with O_NONBLOCK an empty line reads as EAGAIN; VMIN 0 would
  // read as 0, the same as the device's end.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (::cfsetispeed(&settings, speed) != 0 || ::cfsetospeed(&settings, speed) != 0) return errno;
  if (::tcsetattr(fd, TCSANOW, &settings) != 0) return errno;
  return 0;
}

class DeviceSource : public ReadingSource {
 public:
  DeviceSource(std::string path, int baud, const Clock& clock) : path_(std::move(path)), baud_(baud), reopen_(clock) {}
  DeviceSource(const DeviceSource&) = delete;
  DeviceSource& operator=(const DeviceSource&) = delete;
  ~DeviceSource() override { close(); }

  // 0 or the errno of the failure.
  int open() {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    terminal_ = ::isatty(fd) != 0;
    if (terminal_) {
      if (const int error = setRawLine(fd, baud_); error != 0) {
        ::close(fd);
        return error;
      }
    }
    fd_ = fd;
    return 0;
  }

  ReadResult read(std::string& appendTo) override {
    if (fd_ < 0) {
      if (!reopen_.due()) return {};
      if (const int error = open(); error != 0) {
        reopen_.dropped();
        return {ReadStatus::Error, openFailure(path_, error) + "; trying again"};
      }
    }
    char buffer[4096];
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got > 0) {
      appendTo.append(buffer, static_cast<std::size_t>(got));
      return {ReadStatus::Data, {}};
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return {};
    // A raw line with no bytes waiting reads nothing rather than EAGAIN; it
    // is gone only when poll says it has hung up.
    if (got == 0 && terminal_) {
      pollfd line = {fd_, POLLIN, 0};
      if (::poll(&line, 1, 0) >= 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) return {};
    }
    // The end of a FIFO's writer, or a device gone (EIO once a pty's other
    // end closes, or a USB adapter pulled).
    const int error = got < 0 ? errno : 0;
    close();
    struct stat info {};
    const bool fifo = ::stat(path_.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    if (fifo && error == 0) {
      // A FIFO waits for its next writer at once.
      if (open() == 0) return {};
    }
    reopen_.dropped();
    return {ReadStatus::Error, path_ + (error != 0 ? ": " + std::string(std::strerror(error)) : std::string(": closed")) +
                                   "; waiting for it to come back"};
  }

  std::intptr_t waitHandle() const override { return fd_; }
  std::optional<Milliseconds> nextReadyMs() const override { return reopen_.nextReadyMs(fd_ >= 0); }
  std::string name() const override { return path_; }

 private:
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::string path_;
  int baud_;
  ReopenSchedule reopen_;
  int fd_ = -1;
  bool terminal_ = false;
};

}  // namespace

std::unique_ptr<ReadingSource> openDeviceSource(const std::string& path, int baud, const Clock& clock) {
  auto source = std::make_unique<DeviceSource>(path, baud, clock);
  if (const int error = source->open(); error != 0) {
    if (error == EINVAL) throw FatalError(path + ": the baud rate " + std::to_string(baud) + " cannot be set", {}, kFailureStatus);
    throw FatalError(openFailure(path, error), {}, kFailureStatus);
  }
  return source;
}

}  // namespace balanzo
