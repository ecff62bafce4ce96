// tcp:HOST:PORT, a source read over a TCP connection (a Wi-Fi pad, a bridge
// program): its name taken apart, the same on every platform that has one.
#pragma once

#include <string>
#include <string_view>

namespace balanzo {

inline constexpr std::string_view kTcpPrefix = "tcp:";

// Whether the source the user wrote is a TCP one (begins with tcp:).
bool isTcpSource(std::string_view source);

struct TcpAddress {
  std::string host;  // an IPv6 address without its brackets
  std::string port;

  bool operator==(const TcpAddress&) const = default;
};

// The host and port of tcp:HOST:PORT; the host may be [an IPv6 address].
// Throws FatalError("NAME: give it as tcp:HOST:PORT", status 255) when the
// host or the port is missing.
TcpAddress tcpAddress(const std::string& name);

}  // namespace balanzo
