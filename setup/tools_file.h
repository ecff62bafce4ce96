// The setup tools' own file, balanzo-tools.ini beside balanzo.ini: the
// targets, the car and the tolerance, kept between runs. Nothing of it ever
// goes into balanzo.ini.
//
// Its text, one "name=value" line each, CR LF after each, values in the
// program's number forms, an empty value for one not given:
//   BALANZO setup tools
//   minimum total=
//   front=50
//   right=50
//   cross=50
//   wheelbase=0
//   track=0
//   weight per turn=
//   tolerance=.5
//   end
// Reading stops at "end" (a file rewritten in place may still have an old
// tail after it until it is cut); unknown names and values that are not a
// number are passed over, the value keeping its default.
#pragma once

#include <string>
#include <string_view>

#include "settings/file_ops.h"
#include "setup/setup_plan.h"

namespace balanzo {

inline constexpr char toolsFileName[] = "balanzo-tools.ini";

struct ToolsSettings {
  SetupTargets targets;
  CarGeometry car;
  double tolerance = kDefaultTolerance;
  bool operator==(const ToolsSettings&) const = default;
};

std::string toolsText(const ToolsSettings& settings);
ToolsSettings readToolsText(std::string_view text);

// The file at `path`: the defaults when there is none. Throws FatalError
// when it cannot be read or saved (settings/whole_file_save.h).
ToolsSettings loadToolsFile(FileOps& ops, const std::string& path);
void saveToolsFile(FileOps& ops, const std::string& path, const ToolsSettings& settings);

}  // namespace balanzo
