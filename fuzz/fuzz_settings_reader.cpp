// Any bytes as a settings file: the reader either fills all 17 values or stops
// with one of the load failures, never anything else; and saving and loading
// again settles: a value may move once to the float nearest its 7-digit text
// (1.0000001E+28 is saved as "1E+28", which reads back as 9.999999E+27), but
// the text saved after that reload no longer changes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/program_errors.h"
#include "settings/settings_text.h"

namespace {

bool isLoadFailure(std::string_view message) {
  return message == "Input past end of file" || message == "Overflow" ||
         message == "Type mismatch";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  balanzo::WeightSheet sheet;
  try {
    balanzo::readSettingsText(bytes, sheet);
  } catch (const balanzo::FatalError& error) {
    if (!isLoadFailure(error.what())) std::abort();
    return 0;
  }
  balanzo::WeightSheet reloaded;
  balanzo::readSettingsText(balanzo::settingsText(sheet), reloaded);
  const std::string settled = balanzo::settingsText(reloaded);
  balanzo::WeightSheet again;
  balanzo::readSettingsText(settled, again);
  if (balanzo::settingsText(again) != settled) std::abort();
  return 0;
}
