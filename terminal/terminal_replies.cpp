#include "terminal/terminal_replies.h"

#include "terminal/escape_sequences.h"

namespace balanzo {

namespace {

constexpr std::size_t kNeedMore = std::string_view::npos;

// Whether `text` begins with `prefix`, or is a beginning of it.
bool startsAsPrefix(std::string_view text, std::string_view prefix) {
  const std::size_t n = std::min(text.size(), prefix.size());
  return text.substr(0, n) == prefix.substr(0, n);
}

bool isFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

void ReplyScanner::feed(std::string_view bytes) {
  held_.append(bytes);
  while (!held_.empty() && !answered_) {
    const std::size_t length = answerLength();
    if (length == kNeedMore) return;
    if (length == 0) {
      others_.push_back(held_.front());
      held_.erase(0, 1);
    } else {
      held_.erase(0, length);
    }
  }
  // Once the device attributes have come, the rest is typed keys.
  others_ += held_;
  held_.clear();
}

void ReplyScanner::finish() {
  others_ += held_;
  held_.clear();
}

std::string ReplyScanner::takeOthers() {
  std::string others;
  others.swap(others_);
  return others;
}

std::size_t ReplyScanner::answerLength() {
  const std::string_view text = held_;
  // The cursor style: DCS 1 $ r Ps SP q ST (DCS 0 $ r ST when it is not known).
  for (const std::string_view start : {esc::kCursorStyleReply, esc::kUnknownRequestReply}) {
    if (!startsAsPrefix(text, start)) continue;
    if (text.size() < start.size()) return kNeedMore;
    const std::size_t end = text.find(esc::kStringTerminator, start.size());
    if (end == std::string_view::npos) return kNeedMore;
    if (start == esc::kCursorStyleReply) takeCursorStyle(text.substr(start.size(), end - start.size()));
    return end + esc::kStringTerminator.size();
  }
  // The device attributes: CSI ? Ps ; ... c.
  if (startsAsPrefix(text, esc::kDeviceAttributesReply)) {
    if (text.size() < esc::kDeviceAttributesReply.size()) return kNeedMore;
    for (std::size_t i = esc::kDeviceAttributesReply.size(); i < text.size(); ++i) {
      if (!isFinalByte(text[i])) continue;
      if (text[i] != 'c') return 0;  // some other sequence: not an answer
      answered_ = true;
      return i + 1;
    }
    return kNeedMore;
  }
  return 0;
}

// "2 q": the style's number, then the final bytes of DECSCUSR.
void ReplyScanner::takeCursorStyle(std::string_view reply) {
  constexpr std::string_view kFinal = " q";
  if (reply.size() <= kFinal.size() || reply.substr(reply.size() - kFinal.size()) != kFinal) return;
  int style = 0;
  for (const char c : reply.substr(0, reply.size() - kFinal.size())) {
    if (c < '0' || c > '9' || style > 6) return;
    style = style * 10 + (c - '0');
  }
  if (style <= 6) cursorStyle_ = style;
}

}  // namespace balanzo
