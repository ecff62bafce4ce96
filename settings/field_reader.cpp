#include "settings/field_reader.h"

#include <cerrno>

namespace balanzo {

namespace {
constexpr char endOfData = 26;  // Ctrl-Z
}  // namespace

FieldReader::FieldReader(std::string_view data)
    : refill_([data, given = false](std::string_view& chunk) mutable {
        chunk = given ? std::string_view() : data;
        given = true;
        return Status();
      }) {}

FieldReader::FieldReader(Refill refill) : refill_(std::move(refill)) {}

bool FieldReader::atEnd() {
  while (position_ == chunk_.size()) {
    if (finished_) return true;
    chunk_ = {};
    position_ = 0;
    failed_ = refill_(chunk_);
    if (!failed_.ok()) {
      chunk_ = {};
      finished_ = true;
      return true;
    }
    const std::size_t stop = chunk_.find(endOfData);
    if (chunk_.empty() || stop != std::string_view::npos) {
      chunk_ = chunk_.substr(0, stop);
      finished_ = true;
    }
  }
  return false;
}

void FieldReader::skipSpaces() {
  while (!atEnd() && peek() == ' ') take();
}

// A space ended the field: the spaces after it go, then one comma or one line
// end goes with them; any other byte begins the next field.
void FieldReader::finishAfterSpace() {
  skipSpaces();
  if (atEnd()) return;
  if (peek() == ',') {
    take();
  } else if (peek() == '\r') {
    take();
    if (!atEnd() && peek() == '\n') take();
  }
}

Status FieldReader::readField(std::string& text) { return readField(text, std::string::npos, nullptr); }

Status FieldReader::readField(std::string& text, std::size_t longest, bool (*leading)(char)) {
  text.clear();
  skipSpaces();
  if (atEnd()) return failed_.ok() ? Status::failure(ENODATA, "Input past end of file") : failed_;

  // Keeps a byte of the field's text, as far as the caller wants it.
  const auto keep = [&text, longest, leading](char byte) {
    if (text.empty() && leading != nullptr && leading(byte)) return;
    if (text.size() < longest) text += byte;
  };
  while (!atEnd()) {
    const char byte = take();
    switch (byte) {
      case ',':
        return failed_;
      case ' ':
        finishAfterSpace();
        return failed_;
      case '\r':
        if (!atEnd() && peek() == '\n') take();
        return failed_;
      case '\n':
        keep(byte);
        if (!atEnd() && peek() == '\r') take();
        break;
      case '\0':
        break;
      default:
        keep(byte);
        break;
    }
  }
  return failed_;
}

}  // namespace balanzo
