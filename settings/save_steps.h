// What the two ways of saving the settings file share: the failure of a
// step, and writing a whole text.
#pragma once

#include <string_view>

#include "settings/file_ops.h"

namespace balanzo {

// Ends the save with the message of `error` at `step`.
[[noreturn]] void failSave(int error, FileStep step);
// The same, when `error` is not 0.
void checkSave(int error, FileStep step);

// Writes all of `content` at the file position, through partial writes and
// interruptions; fails the save otherwise.
void writeAll(FileOps& ops, FileHandle file, std::string_view content);

// The same, never failing: true when all of it went.
bool tryWriteAll(FileOps& ops, FileHandle file, std::string_view content) noexcept;

}  // namespace balanzo
