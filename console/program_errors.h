// The two ways the program ends early. Both are exceptions that unwind to
// main, so every owner of an outside resource (the terminal above all) is
// restored on the way.
#pragma once

#include <stdexcept>
#include <string>

namespace balanzo {

// A failure nothing handles: a settings file that cannot be read or written,
// an arithmetic overflow. The program shows `message` through
// Console::stopWithError and ends with status 255.
class FatalError : public std::runtime_error {
 public:
  explicit FatalError(const std::string& message, std::string location = {})
      : std::runtime_error(message), location_(std::move(location)) {}
  const std::string& location() const noexcept { return location_; }

 private:
  std::string location_;
};

// The program has finished and everything it had to show is on the screen;
// main returns `status`.
struct ProgramExit {
  int status;
};

}  // namespace balanzo
