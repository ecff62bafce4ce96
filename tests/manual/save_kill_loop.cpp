// Kills saves of the settings file at random moments, many times over, on
// both ways of saving (a temporary file renamed over the old one, and the
// old file rewritten in place in a directory that takes no new file), and
// counts what each kill left: the old sheet, the new one, anything else
// (the goal: never), and stray temporary files before and after the next
// save. Not part of the test suite: it takes a while.
//
// Usage: save_kill_loop [kills per way of saving, default 300]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "core/program_errors.h"
#include "settings/posix/posix_file_ops.h"
#include "settings/settings_file.h"
#include "settings/settings_text.h"
#include "settings/temporary_file.h"
#include "support/host_file_ops.h"
#include "support/temp_directory.h"

namespace {

using namespace balanzo;
namespace fs = std::filesystem;

const std::string oldText =
    "-1,125,130.5,120,124.5,500,49.9,50.1,51.1,48.9\r\n0,25,26.1,24,24.9,0,49\r\n";

WeightSheet newSheet() {
  WeightSheet sheet;
  sheet.units = 1;
  sheet.rightFront = 250;
  sheet.crossPercent = 51.5f;
  return sheet;
}

// The host's operations in a directory that takes no new file.
class NoNewFileOps : public PosixFileOps {
 public:
  int createExclusive(const std::string&, NewFileAccess, FileHandle&) override { return EACCES; }
};

void save(bool inPlace) {
  if (inPlace) {
    NoNewFileOps ops;
    saveSettings(newSheet(), ops);
  } else {
    saveSettings(newSheet(), balanzo::testing::hostOps());
  }
}

int strayFiles() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(".")) {
    if (isTemporaryName(entry.path().filename(), settingsFileName)) ++count;
  }
  return count;
}

struct Tally {
  int oldSheet = 0, newSheet = 0, other = 0, finished = 0;
  int strayAfterKill = 0, strayAfterNextSave = 0;
};

// One save in a child, killed after `delay`.
void killOnce(bool inPlace, std::chrono::microseconds delay, Tally& tally) {
  testing::TempDirectory::write(settingsFileName, oldText);
  const pid_t pid = fork();
  if (pid == 0) {
    try {
      save(inPlace);
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  std::this_thread::sleep_for(delay);
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) ++tally.finished;

  WeightSheet loaded;
  WeightSheet old;
  if (!readSettingsText(oldText, old).ok()) std::abort();
  try {
    readSettingsFile(loaded, balanzo::testing::hostOps());
    if (loaded == old) {
      ++tally.oldSheet;
    } else if (loaded == newSheet()) {
      ++tally.newSheet;
    } else {
      ++tally.other;
    }
  } catch (const FatalError&) {
    ++tally.other;
  }
  tally.strayAfterKill += strayFiles();
  save(inPlace);
  tally.strayAfterNextSave += strayFiles();
}

// How long a save takes from the fork to the child's end, on average.
std::chrono::microseconds saveDuration(bool inPlace) {
  constexpr int runs = 20;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) {
    testing::TempDirectory::write(settingsFileName, oldText);
    const pid_t pid = fork();
    if (pid == 0) {
      save(inPlace);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  return std::chrono::duration_cast<std::chrono::microseconds>(
      (std::chrono::steady_clock::now() - start) / runs);
}

}  // namespace

int main(int argc, char** argv) {
  const int kills = argc > 1 ? std::atoi(argv[1]) : 300;
  std::mt19937 random(std::random_device{}());
  int others = 0;
  for (const bool inPlace : {false, true}) {
    testing::TempDirectory directory;
    const auto duration = saveDuration(inPlace);
    std::uniform_int_distribution<long> pick(0, duration.count());
    Tally tally;
    for (int i = 0; i < kills; ++i) {
      killOnce(inPlace, std::chrono::microseconds(pick(random)), tally);
    }
    std::printf(
        "%s: %d kills (a save takes %ld us from fork to end): old sheet %d, new sheet %d, "
        "anything else %d; the save finished before the kill %d times; stray temporary files "
        "%d after the kills, %d after the next saves\n",
        inPlace ? "in place" : "temporary file", kills, static_cast<long>(duration.count()),
        tally.oldSheet, tally.newSheet, tally.other, tally.finished, tally.strayAfterKill,
        tally.strayAfterNextSave);
    others += tally.other + tally.strayAfterNextSave;
  }
  return others == 0 ? 0 : 1;
}
