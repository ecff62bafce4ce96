/*
 * Recognizes and splits tcp: names; tcpAddress cuts the prefix off by its length, so isTcpSource
 * must hold first.
 */
#include "live/tcp_address.h"

#include "core/program_errors.h"

namespace balanzo {

bool isTcpSource(std::string_view source) { return source.substr(0, kTcpPrefix.size()) == kTcpPrefix; }

TcpAddress tcpAddress(const std::string& name) {
  const std::string rest = name.substr(kTcpPrefix.size());
  // The last colon parts off the port, since an IPv6 host has colons itself: tcp:[::1]:80 gives
  // ::1 and 80.
  const std::size_t colon = rest.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == rest.size()) {
    throw FatalError(name + ": give it as tcp:HOST:PORT", {}, kFailureStatus);
  }
  TcpAddress address{rest.substr(0, colon), rest.substr(colon + 1)};
  std::string& host = address.host;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return address;
}

}  // namespace balanzo
