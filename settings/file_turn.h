// Waiting for the turn to rewrite a file: saves that rewrite a file where it
// stands, and appends to the setups log, take turns through
// FileOps::openForUpdate, which never waits itself.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "settings/file_ops.h"
#include "settings/status.h"

namespace balanzo {

// Told once when a save has waited kTurnNoticeAfter for another program's
// turn to end, so that the screen can say why nothing happens; the wait goes
// on afterwards.
using WaitNotice = std::function<void()>;
inline constexpr std::chrono::milliseconds kTurnNoticeAfter{1000};

// The pause before the next look at the turn after `looks` looks: 2 ms, then
// doubled at each look up to kLongestTurnPause.
inline constexpr std::chrono::milliseconds kLongestTurnPause{50};
std::chrono::milliseconds turnPause(int looks);

// `path` opened for update once no other save has its turn (openForUpdate
// gave EWOULDBLOCK until then), into `file`. Waits however long the other
// takes; a request to end the program (FileOps::stopStatus) ends the wait
// with ProgramExit. Any other failure of the opening is the status (step
// FileStep::other), `file` then kNoFile.
Status openInTurn(FileOps& ops, const std::string& path, FileHandle& file, const WaitNotice& notice);

// An existing file opened for update in its turn, closed on every way out
// unless closed before; its turn goes with it.
class FileInTurn {
 public:
  FileInTurn(FileOps& ops, const std::string& path, const WaitNotice& notice)
      : ops_(ops), opened_(openInTurn(ops, path, file_, notice)) {}
  FileInTurn(const FileInTurn&) = delete;
  FileInTurn& operator=(const FileInTurn&) = delete;
  ~FileInTurn() {
    if (file_ != kNoFile) ops_.close(file_);
  }
  const Status& opened() const { return opened_; }
  FileHandle handle() const { return file_; }
  // Closes it now; what closing reports is not looked at (a save in place
  // is done once its text is synced).
  void close() {
    static_cast<void>(ops_.close(file_));
    file_ = kNoFile;
  }

 private:
  FileOps& ops_;
  FileHandle file_ = kNoFile;
  Status opened_;
};

}  // namespace balanzo
