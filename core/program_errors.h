// The ways the program ends early. Each is an exception that unwinds to
// main, so every owner of an outside resource (the terminal above all) is
// restored on the way.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace balanzo {

// The exit status of a failure that nothing handles.
inline constexpr int kFailureStatus = 255;

// A failure nothing handles, with the message to show and the status the
// program ends with. While the screen is up (the settings file cannot be read
// or written, an arithmetic overflow) the message goes through
// Console::stopWithError and the status is 255; before the screen exists
// (the terminal cannot be taken) main writes it to stderr and ends with
// `status`.
class FatalError : public std::runtime_error {
 public:
  explicit FatalError(const std::string& message, std::string location = {},
                      int status = kFailureStatus)
      : std::runtime_error(message), location_(std::move(location)), status_(status) {}
  const std::string& location() const noexcept { return location_; }
  int status() const noexcept { return status_; }

 private:
  std::string location_;
  int status_;
};

// A mask with no field, or with a field wider than 24 characters.
class IllegalFunctionCall : public FatalError {
 public:
  IllegalFunctionCall() : FatalError("Illegal function call", "formatMasked") {}
};

// The program has finished and everything it had to show is on the screen;
// main returns `status`.
struct ProgramExit {
  int status;
};

}  // namespace balanzo
