/*
 * A detached thread blocks in ReadFile and appends what it gets to a shared buffer, which take()
 * empties from the program's thread. The mutex guards the bytes and the end flag, and the event
 * follows them. Output needs no thread: writeAllBytes loops until the handle has taken everything.
 */
#include "terminal/windows/windows_byte_stream.h"

#include <mutex>
#include <thread>

namespace balanzo {

struct StreamReader::Shared {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE ready = nullptr;  // manual reset: set while bytes wait or at the end
  std::mutex mutex;
  std::string bytes;
  bool ended = false;
  // Runs when the last owner lets go, so the event outlives a reader destroyed while its thread is
  // still in a read.
  ~Shared() {
    if (ready != nullptr) CloseHandle(ready);
  }
};

namespace {

void readUntilEnd(const std::shared_ptr<StreamReader::Shared>& shared) {
  char buffer[256];
  for (;;) {
    DWORD got = 0;
    const BOOL ok = ReadFile(shared->input, buffer, sizeof buffer, &got, nullptr);
    // Locked only after the read returns; held during it, the lock would block take() until input
    // came.
    std::lock_guard<std::mutex> lock(shared->mutex);
    if (!ok || got == 0) {
      shared->ended = true;  // end of a file or pipe, or a broken pipe
      SetEvent(shared->ready);
      return;
    }
    shared->bytes.append(buffer, got);
    SetEvent(shared->ready);
  }
}

}  // namespace

StreamReader::StreamReader(HANDLE input) : shared_(std::make_shared<Shared>()) {
  shared_->input = input;
  shared_->ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread([shared = shared_] { readUntilEnd(shared); }).detach();
}

StreamReader::~StreamReader() = default;

HANDLE StreamReader::readyEvent() const { return shared_->ready; }

bool StreamReader::take(std::string& bytes) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  bytes += shared_->bytes;
  shared_->bytes.clear();
  // Reset under the same lock as the append, so no signal for new bytes is lost. After the end the
  // event stays set, and waits return at once.
  if (!shared_->ended) ResetEvent(shared_->ready);
  return !shared_->ended;
}

bool writeAllBytes(HANDLE output, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    DWORD wrote = 0;
    const DWORD chunk = bytes.size() > 65536 ? 65536 : static_cast<DWORD>(bytes.size());
    if (!WriteFile(output, bytes.data(), chunk, &wrote, nullptr) || wrote == 0) return false;
    bytes.remove_prefix(wrote);
  }
  return true;
}

}  // namespace balanzo
