// Cuts the bytes of a settings file into fields, one field per call.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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
  // The next chunk of the file's bytes; empty at its end. Chunks are asked
  // for only as the fields need them, so nothing after the last field read
  // is ever fetched.
  using Refill = std::function<std::string_view()>;

  explicit FieldReader(std::string_view data);
  explicit FieldReader(Refill refill);

  // The text of the next field, possibly empty. Throws
  // FatalError("Input past end of file") when the data ends before a field
  // begins; once that happened, every further call throws the same.
  std::string readField();

  // The same field, but only what may matter of it: without its leading
  // bytes for which `leading` is true, and cut after `longest` bytes. The
  // rest of the field is still read (and dropped), so memory stays bounded
  // however long the field is.
  std::string readField(std::size_t longest, bool (*leading)(char));

 private:
  // Fetches the next chunk when the current one is used up.
  bool atEnd();
  char peek() const { return chunk_[position_]; }
  char take() { return chunk_[position_++]; }
  void skipSpaces();
  void finishAfterSpace();

  Refill refill_;
  std::string_view chunk_;
  std::size_t position_ = 0;
  bool finished_ = false;  // the physical end or a Ctrl-Z was reached
};

}  // namespace balanzo
