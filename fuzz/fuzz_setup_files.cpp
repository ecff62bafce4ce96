// Any bytes as the setup tools' files: balanzo-tools.ini and the setups
// log. Reading never fails; the tools' values read back are each within the
// range the tools take, and once written their text reads back and is
// written again unchanged; every snapshot read is written as a row that
// reads back as one snapshot written as the same row; and the log's text as
// PC text round-trips through UTF-8 whatever its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "setup/log_text.h"
#include "setup/setups_log.h"
#include "setup/tools_file.h"

namespace {

// A broken rule ends the run, naming its line.
void check(bool condition, int line = __builtin_LINE()) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_setup_files: the rule at line %d is broken\n", line);
  std::abort();
}

// A mapping of the PC set's upper half onto Latin-1's, which every code
// has and every such character maps back from.
char32_t glyph(std::uint8_t code) { return code; }
std::optional<std::uint8_t> code(char32_t c) {
  if (c < 0x100) return static_cast<std::uint8_t>(c);
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  balanzo::ToolsRead read = balanzo::readToolsText(bytes);
  for (balanzo::ToolsCar& car : read.cars) {
    for (const balanzo::ToolsField& field : balanzo::kToolsFields) {
      if (const auto value = balanzo::fieldValue(field, car.settings)) check(!balanzo::rangeRefusal(field, *value));
    }
  }
  // Values are written in the program's 7-digit form, so one that came with
  // more digits is rounded by the first save: from then on the text is
  // stable, every value taken again.
  const std::string text = balanzo::toolsText(static_cast<const balanzo::ToolsCars&>(read));
  const balanzo::ToolsRead again = balanzo::readToolsText(text);
  check(balanzo::toolsText(static_cast<const balanzo::ToolsCars&>(again)) == text);
  check(again.cars.size() == read.cars.size());
  check(again.refused.empty());

  // Every snapshot read is written as a row that reads back as one snapshot
  // and is written again as the same row (the 7-digit form, as above). A
  // row stands below the header in a log, never where a byte-order mark
  // would be taken as the file's.
  for (const balanzo::Snapshot& snapshot : balanzo::readSetupsLog(bytes)) {
    const std::string row = balanzo::snapshotRow(snapshot);
    const auto back = balanzo::readSetupsLog(std::string(balanzo::setupsLogHeader) + "\r\n" + row);
    check(back.size() == 1 && balanzo::snapshotRow(back[0]) == row);
  }

  const balanzo::PcCharset charset{glyph, code};
  check(balanzo::pcOfFileText(balanzo::utf8OfPc(bytes, charset), charset) == bytes);
  return 0;
}
