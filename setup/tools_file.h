// The setup tools' own file, balanzo-tools.ini beside balanzo.ini: the
// targets, the car and the tolerance, kept between runs. Nothing of it ever
// goes into balanzo.ini.
//
// Its text, one "name=value" line each, CR LF after each, values in the
// program's number forms, a weight with the units it was given in, an
// empty value for one not given:
//   BALANZO setup tools
//   minimum total=1200 lbs
//   front=50
//   right=50
//   cross=50
//   wheelbase=100
//   track=60
//   weight per turn=10 lbs
//   tolerance=.5
//   rear track=
//   box from x=20
//   box to x=80
//   box from y=-12.5
//   box to y=12.5
//   length unit=in
//   end
// The names are those of the tools' table (setup/tools_fields.h). Reading
// takes blanks around the name and the value, as a hand edit has them, and
// stops at "end" (a file rewritten in place may still have an old tail
// after it until it is cut); unknown names are passed over, and a value
// that is not a number or that the tools cannot use keeps its default and
// is named in `refused`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/file_ops.h"
#include "settings/status.h"
#include "setup/tools_fields.h"

namespace balanzo {

inline constexpr char toolsFileName[] = "balanzo-tools.ini";
inline constexpr char toolsFileTitle[] = "BALANZO setup tools";

// A car of the file: its name (empty for the one of a file written before
// cars had names) and its values.
struct ToolsCar {
  std::string name;
  ToolsSettings settings;
  bool operator==(const ToolsCar&) const = default;
};

// The cars of the file, at least one, and the one chosen.
struct ToolsCars {
  std::vector<ToolsCar> cars{1};
  std::size_t chosen = 0;
  ToolsSettings& settings() { return cars[chosen].settings; }
  const ToolsSettings& settings() const { return cars[chosen].settings; }
  // The car named `name`, or none.
  std::optional<std::size_t> find(std::string_view name) const;
  bool operator==(const ToolsCars&) const = default;
};

struct ToolsRead : ToolsCars {
  std::vector<std::string> refused;  // "weight per turn=7.1E-39"
};

// Several cars: after the title a line "chosen car=NAME", then each car as
// a line "car=NAME" and its values. One car without a name is written as
// the file always was, without them.
std::string toolsText(const ToolsCars& cars);
std::string toolsText(const ToolsSettings& settings);
// The text's values; a text without the title line is read the same.
ToolsRead readToolsText(std::string_view text);

// What loading found:
//   none         no file: the defaults, and the first save makes one
//   read         the file's values
//   unreadable   the file could not be read: the defaults, never written
//   foreign      a file of that name that does not start with the title
//                line (a user's own): the defaults, never written
// `problem` says why, for the last two ("balanzo-tools.ini cannot be read
// (...)").
struct ToolsFileLoad {
  enum class State { none, read, unreadable, foreign } state = State::none;
  ToolsRead read;
  std::string problem;
  bool writable() const { return state == State::none || state == State::read; }
};

ToolsFileLoad loadToolsFile(FileOps& ops, const std::string& path);
// Saved as balanzo.ini is (settings/whole_file_save.h); the Status says
// whether it was.
Status saveToolsFile(FileOps& ops, const std::string& path, const ToolsCars& cars);

}  // namespace balanzo
