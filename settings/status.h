// The outcome of a step of loading or saving a file, as every call of the
// settings layer that can fail returns it: done, or failed with the errno
// value behind it and the message the user is shown, written once, where
// the failure is known.
#pragma once

#include <string>
#include <utility>

#include "settings/file_ops.h"

namespace balanzo {

class [[nodiscard]] Status {
 public:
  // Done.
  Status() = default;

  // Failed at `step` with `error` (not 0): the failure table's message
  // (fileErrorMessage).
  static Status failure(int error, FileStep step) { return {error, fileErrorMessage(error, step)}; }
  // Failed for a reason of the program's own, with its own message.
  static Status failure(int error, std::string message) { return {error, std::move(message)}; }
  // Done when `error` is 0, else failure(error, step).
  static Status of(int error, FileStep step) { return error == 0 ? Status() : failure(error, step); }

  bool ok() const { return error_ == 0; }
  // 0 when done, else the errno value of the failure.
  int error() const { return error_; }
  // Empty when done.
  const std::string& message() const { return message_; }

 private:
  Status(int error, std::string message) : error_(error), message_(std::move(message)) {}

  int error_ = 0;
  std::string message_;
};

// Where a failure ends the program (balanzo.ini cannot be loaded or saved):
// throws FatalError with the status's message at `location` when it failed.
void endOnFailure(const Status& status, const char* location);

}  // namespace balanzo
