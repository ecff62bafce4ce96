// Runs a test inside a fresh temporary directory, the program's current
// directory being where balanzo.ini lives.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace balanzo::testing {

// The current directory belongs to the whole process, so relative names in the test follow it
// here. Nested instances must end in reverse order, since each one returns to the directory it
// found.
class TempDirectory {
 public:
  TempDirectory() {
    // A name nobody has taken, in the system's folder for temporary files.
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0;; ++attempt) {
      // A taken name and a failed creation both lead to another draw, so the limit keeps an
      // unwritable folder from looping forever.
      if (attempt == 100) std::abort();
      path_ = base / ("balanzo-test-" + std::to_string(random()));
      std::error_code error;
      if (std::filesystem::create_directory(path_, error)) break;
    }
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    // A test may have taken its directory's permissions away, and without them remove_all could
    // not list or delete the entries.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

  static void write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string.
  static std::string read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace balanzo::testing
