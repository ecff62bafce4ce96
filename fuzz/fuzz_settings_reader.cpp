// Any bytes as a settings file: the reader either fills all 17 values or stops
// with one of the load failures, never anything else; and the text that a
// loaded sheet saves to reloads to a sheet that saves to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/program_errors.h"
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
  // Written values have at most 7 digits, which a float32 holds: one save and
  // reload gives a sheet whose text no longer changes.
  const std::string saved = balanzo::settingsText(sheet);
  balanzo::WeightSheet reloaded;
  balanzo::readSettingsText(saved, reloaded);
  if (balanzo::settingsText(reloaded) != saved) std::abort();
  return 0;
}
