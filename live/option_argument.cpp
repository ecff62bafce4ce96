/*
 * Splits an argument at its first '=', so a value may itself hold further ones.
 */
#include "live/option_argument.h"

namespace balanzo {

std::string_view optionName(std::string_view argument) { return argument.substr(0, argument.find('=')); }

// An argument ending in '=' gives an empty value, not the next argument. Without '=', the next
// argument is taken even if it looks like an option.
std::optional<std::string_view> optionValue(std::span<const char* const> arguments, std::size_t& i) {
  const std::string_view argument = arguments[i];
  if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
    return argument.substr(equals + 1);
  }
  if (i + 1 < arguments.size()) return arguments[++i];
  return std::nullopt;
}

}  // namespace balanzo
