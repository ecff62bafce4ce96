// A command-line option's name and value, given as --name VALUE or as
// --name=VALUE: the one reading of them for the live options, for
// `balanzo read`'s own and for `balanzo plan`'s.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace balanzo {

// The option's name: the argument before any '=' of --name=VALUE.
std::string_view optionName(std::string_view argument);

// The value of the option at arguments[i]: what follows its '=', or else
// the next argument, i moved onto it. Nothing when there is neither (the
// caller tells "--name needs a value").
std::optional<std::string_view> optionValue(std::span<const char* const> arguments, std::size_t& i);

}  // namespace balanzo
