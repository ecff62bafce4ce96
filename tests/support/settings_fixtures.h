// What the tests of the settings file share: the example files and their
// sheets, reading and writing files in the test's directory, and the message
// a failure stops with.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <type_traits>

#include "core/program_errors.h"
#include "settings/status.h"
#include "sheet/weight_sheet.h"
#include "support/host_file_ops.h"
#include "support/temp_directory.h"

namespace balanzo::testing {

// The 72-byte example file and the sheet it holds.
inline const std::string exampleFile =
    "-1,125,130.5,120,124.5,500,49.9,50.1,51.1,48.9\r\n0,25,26.1,24,24.9,0,49\r\n";

inline WeightSheet exampleSheet() {
  WeightSheet sheet;
  sheet.units = -1;
  sheet.rightFront = 125;
  sheet.rightRear = 130.5f;
  sheet.leftRear = 120;
  sheet.leftFront = 124.5f;
  sheet.totalWeight = 500;
  sheet.frontPercent = 49.9f;
  sheet.rearPercent = 50.1f;
  sheet.rightPercent = 51.1f;
  sheet.leftPercent = 48.9f;
  sheet.spare = 0;
  sheet.rightFrontPercent = 25;
  sheet.rightRearPercent = 26.1f;
  sheet.leftRearPercent = 24;
  sheet.leftFrontPercent = 24.9f;
  sheet.totalTyped = 0;
  sheet.crossPercent = 49;
  return sheet;
}

// The 36-byte file of a fresh metric sheet, and that sheet.
inline const std::string metricFile = "1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n";

inline WeightSheet metricSheet() {
  WeightSheet sheet;
  sheet.units = 1;
  return sheet;
}

inline std::string contentOf(const std::filesystem::path& path) {
  return TempDirectory::read(path.string());
}

inline void writeFile(const std::filesystem::path& path, const std::string& content) {
  TempDirectory::write(path.string(), content);
}

// The permission bits of the file.
inline mode_t modeOf(const std::filesystem::path& path) {
  struct stat entry {};
  EXPECT_EQ(::stat(path.string().c_str(), &entry), 0);
  return static_cast<mode_t>(entry.st_mode & 07777);
}

// The names in the current directory.
inline std::set<std::string> entries() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// What failureOf gives when the action ends normally.
inline const std::string noFailure = "(no failure)";

// The message of the FatalError that `action` stops with, or of the failed
// Status it returns.
template <typename Action>
std::string failureOf(Action action) {
  try {
    if constexpr (std::is_same_v<std::invoke_result_t<Action>, Status>) {
      const Status status = action();
      if (!status.ok()) return status.message();
    } else {
      action();
    }
  } catch (const FatalError& error) {
    return error.what();
  }
  return noFailure;
}

// Names a parameterised test after the `name` of its case.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& param) {
  return param.param.name;
}

}  // namespace balanzo::testing
