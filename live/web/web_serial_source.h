// In the page: the scales the page connected through Web Serial ("Connect
// scales"), named on the program's command line as webserial:N. The page
// puts the port's bytes into the source queue N (terminal/web/
// web_terminal.js); the source takes them from there, and its wait handle
// is N, which the terminal's wait watches.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "live/reading_source.h"

namespace balanzo {

inline constexpr char kWebSerialPrefix[] = "webserial:";

// The queue's number of "webserial:N" (N from 1 to 99), if it is one.
std::optional<int> webSerialQueue(const std::string& source);

std::unique_ptr<ReadingSource> openWebSerialSource(int queue);

}  // namespace balanzo
