// Cuts the bytes of a settings file into fields, one field per call.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "settings/status.h"

namespace balanzo {

// The data ends at its physical end or at the first byte 26 (Ctrl-Z),
// whichever comes first; nothing after a Ctrl-Z is ever looked at.
//
// A field begins after any spaces and ends at a comma (consumed), a carriage
// return (consumed, with a line feed right after it), a space (the spaces
// that follow are skipped, then one comma, or one carriage return with its
// line feed, is consumed) or the end of data. Inside a field a lone line
// feed stays in the text and a carriage return right after it is dropped;
// NUL bytes are dropped; every other byte, tabs included, is kept.
class FieldReader {
 public:
  // Sets `chunk` to the next chunk of the file's bytes; empty at its end. A
  // failed Status (the file cannot be read) stops the reading. Chunks are
  // asked for only as the fields need them, so nothing after the last field
  // read is ever fetched.
  using Refill = std::function<Status(std::string_view& chunk)>;

  explicit FieldReader(std::string_view data);
  explicit FieldReader(Refill refill);

  // Sets `text` to the next field, possibly empty. Fails with "Input past
  // end of file" when the data ends before a field begins, or with the
  // refill's failure; once it failed, every further call fails the same.
  Status readField(std::string& text);

  // The same field, but only what may matter of it: without its leading
  // bytes for which `leading` is true, and cut after `longest` bytes. The
  // rest of the field is still read (and dropped), so memory stays bounded
  // however long the field is.
  Status readField(std::string& text, std::size_t longest, bool (*leading)(char));

 private:
  // Fetches the next chunk when the current one is used up; true at the end
  // of data and when the refill failed (failed_).
  bool atEnd();
  char peek() const { return chunk_[position_]; }
  char take() { return chunk_[position_++]; }
  void skipSpaces();
  void finishAfterSpace();

  Refill refill_;
  std::string_view chunk_;
  std::size_t position_ = 0;
  bool finished_ = false;  // the physical end or a Ctrl-Z was reached
  Status failed_;          // the refill's failure, given again on every read
};

}  // namespace balanzo
