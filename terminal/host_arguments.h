// The program's arguments (the program's name left out) as UTF-8 texts, as
// the file code expects them. On Windows main's arguments are in the ANSI
// code page, which lacks most letters of a path: they are taken from the
// command line in UTF-16 instead. Each platform defines the constructor
// (cmake/platform.cmake builds one).
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace balanzo {

class HostArguments {
 public:
  HostArguments(int argc, char** argv);
  HostArguments(const HostArguments&) = delete;  // list() points into it
  HostArguments& operator=(const HostArguments&) = delete;

  std::span<const char* const> list() const { return pointers_; }

 private:
  void keep(std::vector<std::string> texts) {
    texts_ = std::move(texts);
    for (const std::string& text : texts_) pointers_.push_back(text.c_str());
  }

  std::vector<std::string> texts_;
  std::vector<const char*> pointers_;
};

}  // namespace balanzo
