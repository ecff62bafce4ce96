#include "live/pad_formats.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "numbers/float_charconv.h"

namespace balanzo {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool sameWord(std::string_view text, std::string_view word) {
  return text.size() == word.size() &&
         std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) { return upper(a) == upper(b); });
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A number at the start of `text`: an optional sign, then a decimal (digits
// with an optional point and exponent) or one of the words nan, inf and
// infinity in any case (which give a reading that is not a weight). The
// digits taken, or 0 when there is no number there.
std::size_t scanNumber(std::string_view text, double& value) {
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  const std::string_view rest = text.substr(at);
  for (std::string_view word : {"infinity", "inf", "nan"}) {
    if (rest.size() >= word.size() && sameWord(rest.substr(0, word.size()), word)) {
      const bool nan = word == "nan";
      value = nan ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
      if (negative && !nan) value = -value;
      return at + word.size();
    }
  }
  const std::size_t start = at;
  std::size_t digits = 0;
  while (at < text.size() && isDigit(text[at])) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && isDigit(text[at])) ++at, ++digits;
  }
  if (digits == 0) return 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < text.size() && isDigit(text[exponent])) {
      while (exponent < text.size() && isDigit(text[exponent])) ++exponent;
      at = exponent;
    }
  }
  double magnitude = 0;
  const auto result = fromDecimalChars(text.data() + start, text.data() + at, magnitude);
  if (result.ec == std::errc::result_out_of_range) {
    magnitude = std::numeric_limits<double>::infinity();  // far beyond any pad: not a weight
  } else if (result.ec != std::errc{} || result.ptr != text.data() + at) {
    return 0;
  }
  value = negative ? -magnitude : magnitude;
  return at;
}

// The whole of `text` a number.
bool wholeNumber(std::string_view text, double& value) {
  return !text.empty() && scanNumber(text, value) == text.size();
}

PadState stateOfWeight(double weight, PadState said) {
  return std::isfinite(weight) ? said : PadState::Invalid;
}

void addReading(ParsedLine& parsed, Corner corner, double weight, PadState said) {
  parsed.readings[parsed.count++] = {corner, weight, std::nullopt, stateOfWeight(weight, said)};
}

bool hasCorner(const ParsedLine& parsed, Corner corner) {
  return std::any_of(parsed.readings.begin(), parsed.readings.begin() + static_cast<std::ptrdiff_t>(parsed.count),
                     [corner](const PadReading& reading) { return reading.corner == corner; });
}

// The line's unit and flag, given to every reading that has none of its own.
void finish(ParsedLine& parsed, std::optional<WeightUnit> unit, std::optional<PadState> said,
            const FormatOptions& options) {
  for (std::size_t i = 0; i < parsed.count; ++i) {
    PadReading& reading = parsed.readings[i];
    reading.unit = unit ? unit : options.defaultUnit;
    if (said && reading.state == PadState::Unknown) reading.state = *said;
  }
}

// Splits `text` at any of `separators` (runs of them count as one) and
// calls take(item) for each item; false as soon as take does.
template <class Take>
bool eachItem(std::string_view text, std::string_view separators, Take&& take) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of(separators, at), text.size());
    if (end > at && !take(text.substr(at, end - at))) return false;
    at = end + 1;
  }
  return true;
}

// --- own: LF=694.2 RF=606.0 LR=670.1 RR=585.3 U=lb S=1 ---------------------

bool parseOwn(std::string_view line, const FormatOptions& options, ParsedLine& parsed) {
  std::optional<WeightUnit> unit;
  std::optional<PadState> said;
  const bool fits = eachItem(line, " \t,;", [&](std::string_view item) {
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view key = item.substr(0, equals);
    const std::string_view value = item.substr(equals + 1);
    if (sameWord(key, "U")) {
      if (unit) return false;
      unit = unitFromName(value);
      return unit.has_value();
    }
    if (sameWord(key, "S")) {
      if (said || (value != "0" && value != "1")) return false;
      said = value == "1" ? PadState::Stable : PadState::Moving;
      return true;
    }
    const auto corner = cornerFromName(key);
    double weight = 0;
    if (!corner || hasCorner(parsed, *corner) || !wholeNumber(value, weight)) return false;
    addReading(parsed, *corner, weight, PadState::Unknown);
    return true;
  });
  if (!fits || parsed.count == 0) return false;
  finish(parsed, unit, said, options);
  return true;
}

// --- colon: FL: 694 FR: 606 RL: 670 RR: 585 ----------------------------------
// Each corner a name, a colon and a number, with an optional unit after the
// number (one unit for the line).

bool parseColon(std::string_view line, const FormatOptions& options, ParsedLine& parsed) {
  std::optional<WeightUnit> unit;
  std::size_t at = 0;
  auto skipSeparators = [&] {
    while (at < line.size() && (isBlank(line[at]) || line[at] == ',' || line[at] == ';')) ++at;
  };
  skipSeparators();
  while (at < line.size()) {
    const std::size_t colon = line.find(':', at);
    if (colon == std::string_view::npos) return false;
    const auto corner = cornerFromName(trimmed(line.substr(at, colon - at)));
    if (!corner || hasCorner(parsed, *corner)) return false;
    at = colon + 1;
    while (at < line.size() && isBlank(line[at])) ++at;
    double weight = 0;
    const std::size_t used = scanNumber(line.substr(at), weight);
    if (used == 0) return false;
    at += used;
    addReading(parsed, *corner, weight, PadState::Unknown);
    while (at < line.size() && isBlank(line[at])) ++at;
    std::size_t word = at;
    while (word < line.size() && std::isalpha(static_cast<unsigned char>(line[word]))) ++word;
    if (word > at) {
      const std::string_view name = line.substr(at, word - at);
      const auto named = unitFromName(name);
      // A corner name right after the number starts the next item.
      if (named) {
        if (unit && *unit != *named) return false;
        unit = named;
        at = word;
      } else {
        std::size_t colonAt = word;
        while (colonAt < line.size() && isBlank(line[colonAt])) ++colonAt;
        if (colonAt >= line.size() || line[colonAt] != ':') return false;
      }
    } else if (at < line.size() && !(line[at] == ',' || line[at] == ';')) {
      return false;
    }
    skipSeparators();
  }
  if (parsed.count == 0) return false;
  finish(parsed, unit, std::nullopt, options);
  return true;
}

// --- json: one object a line ---------------------------------------------------
// A flat object: string keys, and values that are numbers (nan and inf taken
// too, as some firmware prints them), strings, true, false or null.

struct JsonValue {
  enum Kind { Number, String, Bool, Null } kind = Null;
  double number = 0;
  std::string_view text;
  bool flag = false;
};

class JsonObject {
 public:
  explicit JsonObject(std::string_view text) : text_(text) {}

  // Calls take(key, value) for each member; false when the text is not one
  // flat object or take refuses a member.
  template <class Take>
  bool members(Take&& take) {
    skipBlanks();
    if (!expect('{')) return false;
    skipBlanks();
    if (peek() == '}') return ++at_ == text_.size();
    while (true) {
      skipBlanks();
      std::string_view key;
      JsonValue value;
      if (!string(key)) return false;
      skipBlanks();
      if (!expect(':')) return false;
      skipBlanks();
      if (!readValue(value) || !take(key, value)) return false;
      skipBlanks();
      if (peek() == ',') {
        ++at_;
        continue;
      }
      if (!expect('}')) return false;
      skipBlanks();
      return at_ == text_.size();
    }
  }

 private:
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool expect(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  void skipBlanks() {
    while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
  }
  // A string without escapes (keys, unit and corner names need none).
  bool string(std::string_view& out) {
    if (!expect('"')) return false;
    const std::size_t end = text_.find_first_of("\"\\", at_);
    if (end == std::string_view::npos || text_[end] != '"') return false;
    out = text_.substr(at_, end - at_);
    at_ = end + 1;
    return true;
  }
  bool word(std::string_view name) {
    if (text_.substr(at_, name.size()) != name) return false;
    at_ += name.size();
    return true;
  }
  bool readValue(JsonValue& value) {
    if (peek() == '"') {
      value.kind = JsonValue::String;
      return string(value.text);
    }
    if (word("true") || word("false")) {
      value.kind = JsonValue::Bool;
      value.flag = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
      return true;
    }
    if (word("null")) {
      value.kind = JsonValue::Null;
      return true;
    }
    const std::size_t used = scanNumber(text_.substr(at_), value.number);
    if (used == 0) return false;
    at_ += used;
    value.kind = JsonValue::Number;
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

bool parseJson(std::string_view line, const FormatOptions& options, ParsedLine& parsed) {
  std::optional<WeightUnit> unit;
  std::optional<PadState> said;
  std::optional<Corner> named;
  std::optional<double> weight;
  JsonObject object(line);
  const bool fits = object.members([&](std::string_view key, const JsonValue& value) {
    if (const auto corner = cornerFromName(key)) {
      if (value.kind != JsonValue::Number || hasCorner(parsed, *corner)) return false;
      addReading(parsed, *corner, value.number, PadState::Unknown);
    } else if (sameWord(key, "unit")) {
      if (value.kind != JsonValue::String) return false;
      unit = unitFromName(value.text);
      return unit.has_value();
    } else if (sameWord(key, "stable")) {
      if (value.kind != JsonValue::Bool) return false;
      said = value.flag ? PadState::Stable : PadState::Moving;
    } else if (sameWord(key, "corner")) {
      if (value.kind != JsonValue::String) return false;
      named = cornerFromName(value.text);
      return named.has_value();
    } else if (sameWord(key, "weight")) {
      if (value.kind != JsonValue::Number) return false;
      weight = value.number;
    }
    return true;  // other members (a time, a sequence number) are the firmware's own
  });
  if (!fits) return false;
  if (weight) {
    const auto corner = named ? named : options.padCorner;
    if (parsed.count > 0 || !corner) return false;
    addReading(parsed, *corner, *weight, PadState::Unknown);
  } else if (named || parsed.count == 0) {
    return false;
  }
  finish(parsed, unit, said, options);
  return true;
}

// --- numbers: 694.2,606,670.1,585.3 ------------------------------------------

bool parseNumbers(std::string_view line, const FormatOptions& options, ParsedLine& parsed) {
  std::array<double, 4> weights{};
  std::size_t count = 0;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = std::min(line.find_first_of(",;\t", at), line.size());
    if (count == weights.size() || !wholeNumber(trimmed(line.substr(at, end - at)), weights[count])) return false;
    ++count;
    if (end == line.size()) break;
    at = end + 1;
  }
  if (count != weights.size()) return false;
  for (std::size_t i = 0; i < count; ++i) addReading(parsed, options.order[i], weights[i], PadState::Unknown);
  finish(parsed, std::nullopt, std::nullopt, options);
  return true;
}

// --- indicator: ST,GS,+0694.2 lb; 694.2 lb ?  (one pad) ------------------------
// The status (ST stable, US unstable, OL overload) and the mode (GS gross,
// NT net) before the weight; or a bare weight, a question mark anywhere
// while it is unstable. A blank may stand between the sign and the digits,
// and the unit may follow the number directly.

// The weight part: a number and an optional unit, nothing else.
bool indicatorWeight(std::string_view text, double& weight, std::optional<WeightUnit>& unit) {
  text = trimmed(text);
  std::string compact;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    const std::string_view digits = trimmed(text.substr(1));
    compact.assign(1, text.front()).append(digits);
    text = compact;
  }
  const std::size_t used = scanNumber(text, weight);
  if (used == 0) return false;
  std::string_view rest = trimmed(text.substr(used));
  if (!rest.empty() && rest.front() == ',') rest = trimmed(rest.substr(1));
  if (rest.empty()) return true;
  unit = unitFromName(rest);
  return unit.has_value();
}

bool parseIndicator(std::string_view line, const FormatOptions& options, ParsedLine& parsed) {
  if (!options.padCorner) return false;
  std::optional<WeightUnit> unit;
  double weight = 0;
  PadState said = PadState::Unknown;
  const std::size_t comma = line.find(',');
  const std::string_view status = trimmed(line.substr(0, comma));
  if (comma != std::string_view::npos && (sameWord(status, "ST") || sameWord(status, "US") || sameWord(status, "OL"))) {
    said = sameWord(status, "ST") ? PadState::Stable : sameWord(status, "US") ? PadState::Moving : PadState::Overload;
    std::string_view rest = line.substr(comma + 1);
    const std::size_t next = rest.find(',');
    const std::string_view mode = trimmed(rest.substr(0, next));
    if (sameWord(mode, "GS") || sameWord(mode, "NT")) {
      rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
    } else if (next != std::string_view::npos) {
      return false;
    }
    // An overload's weight is whatever the indicator fills it with.
    if (said == PadState::Overload) {
      if (!indicatorWeight(rest, weight, unit) || !std::isfinite(weight)) weight = 0;
    } else if (!indicatorWeight(rest, weight, unit)) {
      return false;
    }
  } else {
    std::string bare(line);
    const auto mark = std::remove(bare.begin(), bare.end(), '?');
    if (mark != bare.end()) said = PadState::Moving;
    bare.erase(mark, bare.end());
    if (bare.find(',') != std::string::npos || !indicatorWeight(bare, weight, unit)) return false;
  }
  parsed.readings[parsed.count++] = {*options.padCorner, weight, std::nullopt,
                                     said == PadState::Overload ? said : stateOfWeight(weight, said)};
  finish(parsed, unit, std::nullopt, options);
  return true;
}

// --- the table -------------------------------------------------------------------

struct FormatEntry {
  PadFormat format;
  std::string_view name;
  bool (*parse)(std::string_view line, const FormatOptions& options, ParsedLine& parsed);
};

// Tried in this order; each format refuses what is not wholly its own.
constexpr FormatEntry kFormats[] = {
    {PadFormat::Own, "own", parseOwn},
    {PadFormat::Colon, "colon", parseColon},
    {PadFormat::Json, "json", parseJson},
    {PadFormat::Numbers, "numbers", parseNumbers},
    {PadFormat::Indicator, "indicator", parseIndicator},
};

constexpr std::array<std::string_view, std::size(kFormats)> kFormatNames = [] {
  std::array<std::string_view, std::size(kFormats)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kFormats[i].name;
  return names;
}();

}  // namespace

std::string_view formatName(PadFormat format) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.format == format) return entry.name;
  }
  return {};
}

std::optional<PadFormat> formatFromName(std::string_view name) {
  for (const FormatEntry& entry : kFormats) {
    if (sameWord(name, entry.name)) return entry.format;
  }
  return std::nullopt;
}

std::span<const std::string_view> formatNames() { return kFormatNames; }

std::optional<std::array<Corner, 4>> orderFromText(std::string_view text) {
  std::array<Corner, 4> order{};
  std::size_t count = 0;
  const bool fits = eachItem(text, ",", [&](std::string_view item) {
    const auto corner = cornerFromName(trimmed(item));
    if (!corner || count == order.size() ||
        std::find(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count), *corner) !=
            order.begin() + static_cast<std::ptrdiff_t>(count)) {
      return false;
    }
    order[count++] = *corner;
    return true;
  });
  if (!fits || count != order.size()) return std::nullopt;
  return order;
}

std::optional<ParsedLine> parsePadLine(std::string_view line, const FormatOptions& options) {
  line = trimmed(line);
  if (line.empty()) return std::nullopt;
  for (const FormatEntry& entry : kFormats) {
    if (options.format && *options.format != entry.format) continue;
    ParsedLine parsed;
    parsed.format = entry.format;
    if (entry.parse(line, options, parsed)) return parsed;
  }
  return std::nullopt;
}

}  // namespace balanzo
