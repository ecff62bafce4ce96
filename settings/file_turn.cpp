#include "settings/file_turn.h"

#include <cerrno>
#include <thread>

namespace balanzo {

std::chrono::milliseconds turnPause(int looks) {
  std::chrono::milliseconds pause{2};
  for (int look = 1; look < looks && pause < kLongestTurnPause; ++look) pause *= 2;
  return pause < kLongestTurnPause ? pause : kLongestTurnPause;
}

Status openInTurn(FileOps& ops, const std::string& path, FileHandle& file, const WaitNotice& notice) {
  // Another save rewriting the same file at the same moment would cut it to
  // its own length after this one wrote: the saves take turns, and this one
  // never writes without its turn, however long the other takes (a slow
  // sync, a network file system, a stopped process). Only a request to end
  // the program ends the wait.
  const auto start = std::chrono::steady_clock::now();
  bool told = false;
  for (int looks = 1;; ++looks) {
    file = kNoFile;
    const int error = ops.openForUpdate(path, file);
    if (error == 0) return {};
    file = kNoFile;
    stopIfAsked(ops);  // an opening that waited on its own (a lease) gave up
    if (error != EWOULDBLOCK) return Status::failure(error, FileStep::other);
    if (!told && notice && std::chrono::steady_clock::now() - start >= kTurnNoticeAfter) {
      told = true;
      notice();
    }
    std::this_thread::sleep_for(turnPause(looks));
  }
}

}  // namespace balanzo
