// Runs three copies of the save at once in one directory, hundreds of saves
// each, on both ways of saving (a temporary file renamed over the old one,
// and a file with a second name rewritten where it stands), and counts what
// another copy saving at the same moment did to each: saves that failed,
// loads right after a save that gave neither a sheet of one of the copies
// nor the first one, a final file whose bytes are not exactly one sheet's
// text, and temporary files left at the end. The goal for each: none. With
// a descriptor limit, each copy may have only that many files open at once
// (RLIMIT_NOFILE), its pipe and standard streams counted. A short form runs
// in the test suite (settings.save_race).
//
// Usage: save_race_loop [saves per copy, default 300] [descriptor limit]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/program_errors.h"
#include "settings/file_ops.h"
#include "settings/settings_file.h"
#include "settings/settings_text.h"
#include "settings/temporary_file.h"
#include "support/temp_directory.h"

namespace {

using namespace balanzo;
namespace fs = std::filesystem;

constexpr int kCopies = 3;

// Sheet 0 is the file's first content; copy i saves sheet i.
WeightSheet sheetOf(int index) {
  WeightSheet sheet;
  sheet.units = index % 2 == 0 ? 1 : -1;
  sheet.rightFront = 100.5f * static_cast<float>(index + 1);
  sheet.crossPercent = 50 + static_cast<float>(index);
  // Texts of different lengths, so that one written over a longer one shows.
  if (index == 2) sheet.totalWeight = 123456;
  return sheet;
}

struct Counts {
  int failedSaves = 0, strangeLoads = 0;
};

// One copy: `saves` saves of its sheet, each followed by a load.
Counts runCopy(int index, int saves, FileOps& ops, std::map<std::string, int>& failures) {
  Counts counts;
  std::vector<WeightSheet> known;
  for (int i = 0; i <= kCopies; ++i) known.push_back(sheetOf(i));
  for (int n = 0; n < saves; ++n) {
    try {
      saveSettings(sheetOf(index), ops);
    } catch (const FatalError& error) {
      ++counts.failedSaves;
      ++failures[error.what()];
    }
    try {
      WeightSheet loaded;
      readSettingsFile(loaded, ops);
      bool one = false;
      for (const WeightSheet& sheet : known) one = one || loaded == sheet;
      if (!one) ++counts.strangeLoads;
    } catch (const FatalError&) {
      ++counts.strangeLoads;
    }
  }
  return counts;
}

int leftovers() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(".")) {
    if (isTemporaryName(entry.path().filename(), settingsFileName)) ++count;
  }
  return count;
}

// Runs the copies; returns the number of things that went wrong.
int race(bool inPlace, int saves, rlim_t descriptors) {
  testing::TempDirectory directory;
  testing::TempDirectory::write(settingsFileName, settingsText(sheetOf(0)));
  // A second name makes every save rewrite the file where it stands.
  if (inPlace) fs::create_hard_link(settingsFileName, "other.ini");

  std::vector<pid_t> copies;
  std::vector<int> reports;
  for (int index = 1; index <= kCopies; ++index) {
    int channel[2];
    if (pipe(channel) != 0) return 1;
    const pid_t pid = fork();
    if (pid == 0) {
      close(channel[0]);
      if (descriptors > 0) {
        const rlimit limit{descriptors, descriptors};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(1);
      }
      const auto ops = makeHostFileOps();
      std::map<std::string, int> failures;
      const Counts counts = runCopy(index, saves, *ops, failures);
      std::string report = std::to_string(counts.failedSaves) + " " +
                           std::to_string(counts.strangeLoads);
      for (const auto& [message, count] : failures) {
        report += "; " + std::to_string(count) + "x " + message;
      }
      [[maybe_unused]] const ssize_t sent = write(channel[1], report.data(), report.size());
      _exit(0);
    }
    close(channel[1]);
    copies.push_back(pid);
    reports.push_back(channel[0]);
  }
  int failedSaves = 0;
  int strangeLoads = 0;
  std::map<std::string, int> failures;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    std::string report;
    char chunk[512];
    ssize_t count = 0;
    while ((count = read(reports[i], chunk, sizeof chunk)) > 0) report.append(chunk, count);
    close(reports[i]);
    int status = 0;
    while (waitpid(copies[i], &status, 0) < 0 && errno == EINTR) {
    }
    int failed = 0;
    int strange = 0;
    if (std::sscanf(report.c_str(), "%d %d", &failed, &strange) != 2) failed = saves;
    failedSaves += failed;
    strangeLoads += strange;
    // "; <count>x <message>" for each message.
    for (std::size_t at = report.find("; "); at != std::string::npos;) {
      const std::size_t next = report.find("; ", at + 2);
      const std::string part = report.substr(at + 2, next == std::string::npos ? next : next - at - 2);
      const std::size_t x = part.find("x ");
      if (x != std::string::npos) failures[part.substr(x + 2)] += std::atoi(part.c_str());
      at = next;
    }
  }
  std::string messages;
  for (const auto& [message, count] : failures) {
    messages += " (" + std::to_string(count) + "x " + message + ")";
  }
  const std::string final = testing::TempDirectory::read(settingsFileName);
  bool exact = false;
  for (int i = 0; i <= kCopies; ++i) exact = exact || final == settingsText(sheetOf(i));
  const int left = leftovers();
  std::printf(
      "%s: %d copies x %d saves: failed saves %d%s, loads after a save that gave neither sheet "
      "%d, final file exactly one sheet: %s, temporary files left %d\n",
      inPlace ? "in place (hard-linked file)" : "temporary file", kCopies, saves, failedSaves,
      messages.c_str(), strangeLoads, exact ? "yes" : "NO", left);
  return failedSaves + strangeLoads + (exact ? 0 : 1) + left;
}

}  // namespace

int main(int argc, char** argv) {
  const int saves = argc > 1 ? std::atoi(argv[1]) : 300;
  const rlim_t descriptors = argc > 2 ? static_cast<rlim_t>(std::atoi(argv[2])) : 0;
  int wrong = 0;
  for (const bool inPlace : {false, true}) wrong += race(inPlace, saves, descriptors);
  return wrong == 0 ? 0 : 1;
}
