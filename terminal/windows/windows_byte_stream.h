// Input and output that are not a console (a pipe, a file): bytes, as on
// POSIX. A pipe cannot be waited on, so a thread reads the input and hands
// what it read over through an event that can.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

namespace balanzo {

class StreamReader {
 public:
  explicit StreamReader(HANDLE input);
  // The reading thread is left to end with the process if it is still in a
  // read; it owns what it uses.
  ~StreamReader();
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;

  // Signalled while bytes are waiting or the input has ended.
  HANDLE readyEvent() const;
  // Appends the bytes read so far to `bytes`; false once the input has ended
  // (the last bytes appended with it).
  bool take(std::string& bytes);

  // What the reading thread shares with the reader.
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

// Writes all of `bytes`; false when the handle refuses them.
bool writeAllBytes(HANDLE output, std::string_view bytes) noexcept;

}  // namespace balanzo
