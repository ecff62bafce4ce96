// A reading source for tests: bytes put into its pipe by the test (through
// a scripted terminal's source events) are read by the program, and the
// pipe can end or fail as a pad unplugged would.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "live/reading_source.h"

namespace balanzo::testing {

struct FakePipe {
  std::string bytes;
  std::string failure;  // told once by the next read
  bool ended = false;
  int reads = 0;

  void send(std::string_view text) { bytes += text; }
};

class FakeReadingSource final : public ReadingSource {
 public:
  FakeReadingSource(std::intptr_t handle, std::string name, std::shared_ptr<FakePipe> pipe)
      : handle_(handle), name_(std::move(name)), pipe_(std::move(pipe)) {}

  ReadResult read(std::string& appendTo) override {
    ++pipe_->reads;
    if (!pipe_->failure.empty()) return {ReadStatus::Error, std::exchange(pipe_->failure, {})};
    if (!pipe_->bytes.empty()) {
      appendTo += pipe_->bytes;
      pipe_->bytes.clear();
      return {ReadStatus::Data, {}};
    }
    return {pipe_->ended ? ReadStatus::End : ReadStatus::Nothing, {}};
  }
  std::intptr_t waitHandle() const override { return pipe_->ended ? -1 : handle_; }
  std::string name() const override { return name_; }

 private:
  std::intptr_t handle_;
  std::string name_;
  std::shared_ptr<FakePipe> pipe_;
};

}  // namespace balanzo::testing
