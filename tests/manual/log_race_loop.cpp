// Runs copies of the setups log's append at once in one directory, each
// logging its own snapshots, on both ways of saving (a new file renamed over
// the old one, and a file with a second name rewritten where it stands),
// and checks that no row is lost: the log ends with every row of every copy
// once, and the snapshot numbers the copies were told are each row's place,
// each told once. A short form runs in the test suite (setup.log_race).
//
// Usage: log_race_loop [appends per copy, default 40] [copies, default 2]
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "settings/file_ops.h"
#include "settings/temporary_file.h"
#include "setup/setups_log.h"
#include "sheet/weight_sheet.h"
#include "support/temp_directory.h"

namespace {

using namespace balanzo;
namespace fs = std::filesystem;

std::string rowName(int copy, int n) { return "copy " + std::to_string(copy) + " row " + std::to_string(n); }

// One copy: its appends, each reported as "<number> " or "failed: <message>;".
std::string runCopy(int copy, int appends) {
  const auto ops = makeHostFileOps();
  std::string report;
  WeightSheet sheet;
  sheet.units = 1;
  for (int n = 0; n < appends; ++n) {
    sheet.rightFront = static_cast<float>(copy * 1000 + n);
    std::size_t number = 0;
    const Status appended = appendToSetupsLog(*ops, setupsLogName, snapshotOf(sheet, rowName(copy, n), "", "d"), number);
    report += appended.ok() ? std::to_string(number) + " " : "failed: " + appended.message() + "; ";
  }
  return report;
}

int leftovers() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(".")) {
    if (isTemporaryName(entry.path().filename().string(), setupsLogName)) ++count;
  }
  return count;
}

// Runs the copies; returns the number of things that went wrong.
int race(bool inPlace, int appends, int copies) {
  testing::TempDirectory directory;
  if (inPlace) {
    // A second name makes every save rewrite the file where it stands.
    testing::TempDirectory::write(setupsLogName, "");
    fs::create_hard_link(setupsLogName, "other.csv");
  }
  std::vector<pid_t> pids;
  std::vector<int> reports;
  for (int copy = 1; copy <= copies; ++copy) {
    int channel[2];
    if (pipe(channel) != 0) return 1;
    const pid_t pid = fork();
    if (pid == 0) {
      close(channel[0]);
      const std::string report = runCopy(copy, appends);
      [[maybe_unused]] const ssize_t sent = write(channel[1], report.data(), report.size());
      _exit(0);
    }
    close(channel[1]);
    pids.push_back(pid);
    reports.push_back(channel[0]);
  }
  int failed = 0;
  std::map<long, int> told;  // each number told, and how often
  std::string failures;
  for (std::size_t i = 0; i < pids.size(); ++i) {
    std::string report;
    char chunk[512];
    ssize_t count = 0;
    while ((count = read(reports[i], chunk, sizeof chunk)) > 0) report.append(chunk, static_cast<std::size_t>(count));
    close(reports[i]);
    int status = 0;
    while (waitpid(pids[i], &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    std::istringstream words(report);
    for (std::string word; words >> word;) {
      if (word == "failed:") {
        ++failed;
        std::string rest;
        std::getline(words, rest, ';');
        failures += " (" + rest + ")";
      } else {
        ++told[std::atol(word.c_str())];
      }
    }
  }
  const std::vector<Snapshot> rows = readSetupsLog(testing::TempDirectory::read(setupsLogName));
  std::set<std::string> names;
  for (const Snapshot& row : rows) names.insert(row.name);
  int missing = 0;
  for (int copy = 1; copy <= copies; ++copy) {
    for (int n = 0; n < appends; ++n) missing += names.count(rowName(copy, n)) == 0 ? 1 : 0;
  }
  const long total = static_cast<long>(copies) * appends;
  int wrongNumbers = 0;
  for (long number = 1; number <= total; ++number) wrongNumbers += told[number] == 1 ? 0 : 1;
  const int left = leftovers();
  std::printf(
      "%s: %d copies x %d appends: failed appends %d%s, rows %zu of %ld, rows missing %d, numbers not told "
      "exactly once %d, temporary files left %d\n",
      inPlace ? "in place (hard-linked file)" : "temporary file", copies, appends, failed, failures.c_str(),
      rows.size(), total, missing, wrongNumbers, left);
  return failed + missing + wrongNumbers + left + (static_cast<long>(rows.size()) == total ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  const int appends = argc > 1 ? std::atoi(argv[1]) : 40;
  const int copies = argc > 2 ? std::atoi(argv[2]) : 2;
  int wrong = 0;
  for (const bool inPlace : {false, true}) wrong += race(inPlace, appends, copies);
  return wrong == 0 ? 0 : 1;
}
