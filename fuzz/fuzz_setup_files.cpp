// Any bytes as the setup tools' files: balanzo-tools.ini and the setups
// log. Reading never fails; the tools' values read back are each within the
// range the tools take and survive being written and read again unchanged;
// every snapshot read is written as a row that reads back as itself; and
// the log's text as PC text round-trips through UTF-8 whatever its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "setup/log_text.h"
#include "setup/setups_log.h"
#include "setup/tools_file.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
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
  const std::string text = balanzo::toolsText(static_cast<const balanzo::ToolsCars&>(read));
  const balanzo::ToolsRead again = balanzo::readToolsText(text);
  check(static_cast<const balanzo::ToolsCars&>(again) == static_cast<const balanzo::ToolsCars&>(read));
  check(again.refused.empty());

  for (const balanzo::Snapshot& snapshot : balanzo::readSetupsLog(bytes)) {
    const auto back = balanzo::readSetupsLog(balanzo::snapshotRow(snapshot));
    check(back.size() == 1 && back[0] == snapshot);
  }

  const balanzo::PcCharset charset{glyph, code};
  check(balanzo::pcOfFileText(balanzo::utf8OfPc(bytes, charset), charset) == bytes);
  return 0;
}
