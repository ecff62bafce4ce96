// The host's file operations, for tests that work on balanzo.ini in their
// own current directory (a TempDirectory).
#pragma once

#include "settings/file_ops.h"

namespace balanzo::testing {

inline FileOps& hostOps() {
  static const auto ops = makeHostFileOps();
  return *ops;
}

}  // namespace balanzo::testing
