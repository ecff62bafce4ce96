#include "settings/field_reader.h"

#include "core/program_errors.h"

namespace balanzo {

namespace {
constexpr char endOfData = 26;  // Ctrl-Z
}  // namespace

FieldReader::FieldReader(std::string_view data)
    : refill_([data, given = false]() mutable {
        if (given) return std::string_view();
        given = true;
        return data;
      }) {}

FieldReader::FieldReader(Refill refill) : refill_(std::move(refill)) {}

bool FieldReader::atEnd() {
  while (position_ == chunk_.size()) {
    if (finished_) return true;
    chunk_ = refill_();
    position_ = 0;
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

std::string FieldReader::readField() { return readField(std::string::npos, nullptr); }

std::string FieldReader::readField(std::size_t longest, bool (*leading)(char)) {
  skipSpaces();
  if (atEnd()) throw FatalError("Input past end of file", "loadSettings");

  std::string text;
  // Keeps a byte of the field's text, as far as the caller wants it.
  const auto keep = [&text, longest, leading](char byte) {
    if (text.empty() && leading != nullptr && leading(byte)) return;
    if (text.size() < longest) text += byte;
  };
  while (!atEnd()) {
    const char byte = take();
    switch (byte) {
      case ',':
        return text;
      case ' ':
        finishAfterSpace();
        return text;
      case '\r':
        if (!atEnd() && peek() == '\n') take();
        return text;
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
  return text;
}

}  // namespace balanzo
