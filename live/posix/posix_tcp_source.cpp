// tcp:HOST:PORT: lines over a TCP connection (a Wi-Fi pad, a bridge
// program). The host is looked up once, at the start; the connection is
// made without waiting, and made again a second after it drops or fails.
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "core/program_errors.h"
#include "live/posix/posix_sources.h"
#include "live/reopen_schedule.h"
#include "live/tcp_address.h"

namespace balanzo {

namespace {

class TcpSource : public ReadingSource {
 public:
  // Takes over `addresses`: the destructor frees the list, and it is kept until then because each
  // reconnection walks it again.
  TcpSource(std::string name, addrinfo* addresses, const Clock& clock)
      : name_(std::move(name)), addresses_(addresses), reconnect_(clock) {}
  TcpSource(const TcpSource&) = delete;
  TcpSource& operator=(const TcpSource&) = delete;
  ~TcpSource() override {
    close();
    ::freeaddrinfo(addresses_);
  }

  // Starts a connection to the first address that takes one; 0 or errno.
  int connect() {
    // Returned as it is only for an empty list; otherwise the last address's failure replaces it.
    int error = ECONNREFUSED;
    for (addrinfo* address = addresses_; address != nullptr; address = address->ai_next) {
      const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
      if (fd < 0) {
        error = errno;
        continue;
      }
      // A non-blocking connect usually answers EINPROGRESS, which counts as started; a refusal
      // that arrives later comes out of recv() in read().
      if (::connect(fd, address->ai_addr, address->ai_addrlen) == 0 || errno == EINPROGRESS) {
        fd_ = fd;
        return 0;
      }
      // Saved before close(), which may change errno.
      error = errno;
      ::close(fd);
    }
    return error;
  }

  ReadResult read(std::string& appendTo) override {
    if (fd_ < 0) {
      if (!reconnect_.due()) return {};
      if (const int error = connect(); error != 0) return dropped(error);
    }
    char buffer[4096];
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got > 0) {
      appendTo.append(buffer, static_cast<std::size_t>(got));
      return {ReadStatus::Data, {}};
    }
    // No bytes yet, or the connection is still being made: the descriptor is kept and nothing is
    // reported. A result of 0 is the peer's orderly close and goes on to dropped() as error 0.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ENOTCONN)) return {};
    return dropped(got < 0 ? errno : 0);
  }

  std::intptr_t waitHandle() const override { return fd_; }
  std::optional<Milliseconds> nextReadyMs() const override { return reconnect_.nextReadyMs(fd_ >= 0); }
  std::string name() const override { return name_; }

 private:
  // Closing sets fd_ to -1, which is what sends the next read() down the reconnecting path, held
  // back there until reconnect_ is due.
  ReadResult dropped(int error) {
    close();
    reconnect_.dropped();
    const std::string reason = error == 0 ? "the connection was closed" : std::strerror(error);
    return {ReadStatus::Error, name_ + ": " + reason + "; connecting again"};
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::string name_;
  addrinfo* addresses_;
  ReopenSchedule reconnect_;
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<ReadingSource> openTcpSource(const std::string& name, const Clock& clock) {
  const TcpAddress address = tcpAddress(name);
  addrinfo hints{};
  // Accepts IPv4 and IPv6 alike; the stream type below keeps the list from repeating each address
  // for other socket types.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* addresses = nullptr;
  // getaddrinfo() returns its own error codes, not errno values, hence gai_strerror().
  if (const int error = ::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &addresses); error != 0) {
    throw FatalError(name + ": " + ::gai_strerror(error), {}, kFailureStatus);
  }
  // From here the source owns the list, so the throw below frees it through the destructor.
  auto source = std::make_unique<TcpSource>(name, addresses, clock);
  if (const int error = source->connect(); error != 0) {
    throw FatalError(name + ": " + std::strerror(error), {}, kFailureStatus);
  }
  return source;
}

}  // namespace balanzo
