/*
 * Brings the bytes that the page queues from a serial port into the program as a ReadingSource.
 * webSerialQueue takes the queue number out of the name, openWebSerialSource makes a source for
 * it, and a read asks the page's script for up to 4096 bytes. Once the script reports the port
 * closed, the source is over for good: it gives one Error, then End on every later read.
 */
#include "live/web/web_serial_source.h"

#include <emscripten.h>

#include <charconv>
#include <string_view>

namespace balanzo {

namespace {

// clang-format off
// Moves up to `capacity` bytes of the queue to `buffer`: their count, or -1
// once the port has closed and nothing waits.
EM_JS(int, balanzo_take_source, (int queue, char* buffer, int capacity), {
  return balanzoTakeSource(queue, HEAPU8.subarray(buffer, buffer + capacity));
});
// clang-format on

class WebSerialSource final : public ReadingSource {
 public:
  explicit WebSerialSource(int queue) : queue_(queue) {}

  ReadResult read(std::string& appendTo) override {
    if (ended_) return {ReadStatus::End, {}};
    char buffer[4096];
    const int got = balanzo_take_source(queue_, buffer, static_cast<int>(sizeof buffer));
    if (got > 0) {
      appendTo.append(buffer, static_cast<std::size_t>(got));
      return {ReadStatus::Data, {}};
    }
    if (got < 0) {
      ended_ = true;
      return {ReadStatus::Error, name() + ": the port was closed; connect the scales again"};
    }
    // An empty queue on an open port: the default result is Nothing.
    return {};
  }
  std::intptr_t waitHandle() const override { return ended_ ? -1 : queue_; }
  std::string name() const override { return "the scales (Web Serial)"; }

 private:
  int queue_;
  bool ended_ = false;
};

}  // namespace

std::optional<int> webSerialQueue(const std::string& source) {
  const std::string_view text(source);
  const std::string_view prefix(kWebSerialPrefix);
  if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view digits = text.substr(prefix.size());
  int queue = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), queue);
  // The end check refuses trailing text: webserial:7 gives 7, while webserial:7a, webserial:0 and
  // webserial:100 give nothing.
  if (error != std::errc() || end != digits.data() + digits.size() || queue < 1 || queue > 99) return std::nullopt;
  return queue;
}

std::unique_ptr<ReadingSource> openWebSerialSource(int queue) { return std::make_unique<WebSerialSource>(queue); }

}  // namespace balanzo
