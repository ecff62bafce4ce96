// balanzo read SOURCE... [--format F] [--baud N] [--unit U] [--timeout S]
// [--file PATH]: waits until the four corners settle and prints them as one
// JSON object on one line, for scripts; answered before the terminal is
// touched, as plan is.
#pragma once

#include <span>

#include "command_line.h"
#include "live/reading_source.h"
#include "live/source_wait.h"
#include "settings/file_ops.h"

namespace balanzo {

// The exit status of a read whose corners did not all settle in time.
inline constexpr int kReadTimeoutStatus = 3;

// `arguments` are those after `read`. `files` reach balanzo.ini (or the
// --file); the sources are opened on this platform (or the --replay) and
// waited for through `wait`, with times from `clock`.
CommandLineAnswer answerRead(std::span<const char* const> arguments, FileOps& files, const Clock& clock,
                             SourceWait& wait);

}  // namespace balanzo
