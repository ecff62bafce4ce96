// tcp:HOST:PORT on Windows: a Winsock connection whose network events set
// an event (WSAEventSelect), the source's wait handle. The host is looked
// up once; the connection is made again a second after it drops or fails.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "core/program_errors.h"
#include "live/reopen_schedule.h"
#include "live/tcp_address.h"
#include "live/windows/windows_sources.h"

namespace balanzo {

namespace {

// Puts a Winsock error into words; 0, which is no error, stands for an orderly close.
std::string socketFailure(int error) {
  switch (error) {
    case WSAECONNREFUSED: return "connection refused";
    case WSAETIMEDOUT: return "connection timed out";
    case WSAECONNRESET: return "connection reset";
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH: return "no route to the host";
    case 0: return "the connection was closed";
    default: return "network error " + std::to_string(error);
  }
}

// Owns the looked-up address list, the event and one Winsock startup, and keeps them across
// reconnections; only the socket comes and goes. While socket_ is invalid the source waits for its
// reconnect time; otherwise a connection is made or under way.
class TcpSource : public ReadingSource {
 public:
  TcpSource(std::string name, addrinfo* addresses, const Clock& clock)
      : name_(std::move(name)), addresses_(addresses), reconnect_(clock), event_(WSACreateEvent()) {}
  TcpSource(const TcpSource&) = delete;
  TcpSource& operator=(const TcpSource&) = delete;
  ~TcpSource() override {
    // close() resets the event, so it must run before the event is closed; WSACleanup comes last,
    // after the other Winsock calls.
    close();
    freeaddrinfo(addresses_);
    if (event_ != WSA_INVALID_EVENT) WSACloseEvent(event_);
    WSACleanup();
  }

  // Starts a connection to the first address that takes one; 0 or the error.
  int connect() {
    int error = WSAECONNREFUSED;
    for (addrinfo* address = addresses_; address != nullptr; address = address->ai_next) {
      const SOCKET socket = ::socket(address->ai_family, address->ai_socktype, address->ai_protocol);
      if (socket == INVALID_SOCKET) {
        error = WSAGetLastError();
        continue;
      }
      // This also makes the socket non-blocking, so the connect below returns at once, normally
      // with WSAEWOULDBLOCK, and its outcome comes later as FD_CONNECT.
      if (WSAEventSelect(socket, event_, FD_CONNECT | FD_READ | FD_CLOSE) != 0) {
        error = WSAGetLastError();
        closesocket(socket);
        continue;
      }
      if (::connect(socket, address->ai_addr, static_cast<int>(address->ai_addrlen)) == 0 ||
          WSAGetLastError() == WSAEWOULDBLOCK) {
        socket_ = socket;
        return 0;
      }
      // Read before closesocket, which can set an error of its own.
      error = WSAGetLastError();
      closesocket(socket);
    }
    return error;
  }

  ReadResult read(std::string& appendTo) override {
    if (socket_ == INVALID_SOCKET) {
      if (!reconnect_.due()) return {};
      if (const int error = connect(); error != 0) return dropped(error);
    }
    WSANETWORKEVENTS events{};
    // Takes the recorded events and resets the event, and has to come before recv: bytes arriving
    // after the reset set the event again, while a reset after recv could swallow their wake-up.
    if (WSAEnumNetworkEvents(socket_, event_, &events) != 0) return dropped(WSAGetLastError());
    if ((events.lNetworkEvents & FD_CONNECT) != 0 && events.iErrorCode[FD_CONNECT_BIT] != 0) {
      return dropped(events.iErrorCode[FD_CONNECT_BIT]);
    }
    char buffer[4096];
    // When more than 4096 bytes wait, the rest stays queued and this recv makes Winsock signal
    // FD_READ again, so the next wait ends at once.
    const int got = recv(socket_, buffer, sizeof buffer, 0);
    if (got > 0) {
      appendTo.append(buffer, static_cast<std::size_t>(got));
      return {ReadStatus::Data, {}};
    }
    if (got == 0) return dropped(0);
    const int error = WSAGetLastError();
    // No bytes yet, or the connection is still being made; it counts as a drop only when a close
    // was recorded as well.
    if (error == WSAEWOULDBLOCK || error == WSAENOTCONN) {
      if ((events.lNetworkEvents & FD_CLOSE) != 0) return dropped(events.iErrorCode[FD_CLOSE_BIT]);
      return {};
    }
    return dropped(error);
  }

  std::intptr_t waitHandle() const override {
    return socket_ == INVALID_SOCKET ? -1 : reinterpret_cast<std::intptr_t>(event_);
  }
  std::optional<Milliseconds> nextReadyMs() const override {
    return reconnect_.nextReadyMs(socket_ != INVALID_SOCKET);
  }
  std::string name() const override { return name_; }

 private:
  ReadResult dropped(int error) {
    close();
    reconnect_.dropped();
    return {ReadStatus::Error, name_ + ": " + socketFailure(error) + "; connecting again"};
  }
  void close() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    socket_ = INVALID_SOCKET;
    // The event serves the next connection too, so a signal left over from this socket must not
    // wake its wait.
    WSAResetEvent(event_);
  }

  std::string name_;
  addrinfo* addresses_;
  ReopenSchedule reconnect_;
  WSAEVENT event_;
  SOCKET socket_ = INVALID_SOCKET;
};

}  // namespace

std::unique_ptr<ReadingSource> openTcpSource(const std::string& name, const Clock& clock) {
  // Taken apart before WSAStartup, so that a malformed name throws with nothing to undo.
  const TcpAddress address = tcpAddress(name);
  WSADATA data{};
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw FatalError(name + ": the network is not available", {}, kFailureStatus);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* addresses = nullptr;
  if (getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &addresses) != 0) {
    // No source exists yet to undo the startup; once one does, its destructor frees the addresses
    // and calls WSACleanup, also when the failed connect below throws.
    WSACleanup();
    throw FatalError(name + ": unknown host or port", {}, kFailureStatus);
  }
  auto source = std::make_unique<TcpSource>(name, addresses, clock);
  if (const int error = source->connect(); error != 0) throw FatalError(name + ": " + socketFailure(error), {}, kFailureStatus);
  return source;
}

}  // namespace balanzo
