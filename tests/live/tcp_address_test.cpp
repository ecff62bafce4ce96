// tcp:HOST:PORT taken apart: the host and port, an IPv6 host's brackets,
// and the names refused.
#include "live/tcp_address.h"

#include <gtest/gtest.h>

#include "core/program_errors.h"

namespace balanzo {
namespace {

TEST(TcpAddress, HostAndPort) {
  struct Case {
    const char* name;
    TcpAddress address;
  };
  const Case cases[] = {
      {"tcp:pads.example.org:4001", {"pads.example.org", "4001"}},
      {"tcp:127.0.0.1:23", {"127.0.0.1", "23"}},
      {"tcp:[::1]:4001", {"::1", "4001"}},
      {"tcp:[fe80::1%eth0]:telnet", {"fe80::1%eth0", "telnet"}},
      // The port is after the last colon: an IPv6 host without brackets
      // keeps the rest.
      {"tcp:fe80::1:4001", {"fe80::1", "4001"}},
      {"tcp:[a]:4001", {"a", "4001"}},
      {"tcp:[]:4001", {"[]", "4001"}},
  };
  for (const Case& c : cases) EXPECT_EQ(tcpAddress(c.name), c.address) << c.name;
}

TEST(TcpAddress, HostOrPortMissing) {
  for (const char* name : {"tcp:", "tcp:pads.example.org", "tcp::4001", "tcp:pads.example.org:"}) {
    try {
      tcpAddress(name);
      ADD_FAILURE() << name << " was taken";
    } catch (const FatalError& failure) {
      EXPECT_EQ(failure.what(), std::string(name) + ": give it as tcp:HOST:PORT");
      EXPECT_EQ(failure.status(), 255);
    }
  }
}

TEST(TcpAddress, TcpSourcesByTheirPrefix) {
  EXPECT_TRUE(isTcpSource("tcp:pads.example.org:4001"));
  EXPECT_TRUE(isTcpSource("tcp:"));
  for (const char* source : {"TCP:pads.example.org:4001", "tcp", "/dev/ttyUSB0", "COM3", "./tcp:1", ""}) {
    EXPECT_FALSE(isTcpSource(source)) << source;
  }
}

}  // namespace
}  // namespace balanzo
