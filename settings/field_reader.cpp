#include "settings/field_reader.h"

#include "console/program_errors.h"

namespace balanzo {

namespace {
constexpr char endOfData = 26;  // Ctrl-Z
}  // namespace

FieldReader::FieldReader(std::string_view data) : data_(data.substr(0, data.find(endOfData))) {}

void FieldReader::skipSpaces() {
  while (!atEnd() && peek() == ' ') ++position_;
}

// A space ended the field: the spaces after it go, then one comma or one line
// end goes with them; any other byte begins the next field.
void FieldReader::finishAfterSpace() {
  skipSpaces();
  if (atEnd()) return;
  if (peek() == ',') {
    ++position_;
  } else if (peek() == '\r') {
    ++position_;
    if (!atEnd() && peek() == '\n') ++position_;
  }
}

std::string FieldReader::readField() {
  skipSpaces();
  if (atEnd()) throw FatalError("Input past end of file", "loadSettings");

  std::string text;
  while (!atEnd()) {
    const char byte = data_[position_++];
    switch (byte) {
      case ',':
        return text;
      case ' ':
        finishAfterSpace();
        return text;
      case '\r':
        if (!atEnd() && peek() == '\n') ++position_;
        return text;
      case '\n':
        text += byte;
        if (!atEnd() && peek() == '\r') ++position_;
        break;
      case '\0':
        break;
      default:
        text += byte;
        break;
    }
  }
  return text;
}

}  // namespace balanzo
