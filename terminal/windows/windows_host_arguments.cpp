/*
 * Rebuilds the program's arguments as UTF-8 from the process's UTF-16 command line, because main's
 * argv arrives in the ANSI code page and can lose characters outside it. The program's own name is
 * left out.
 */
#include <windows.h>
#include <shellapi.h>

#include "terminal/host_arguments.h"

namespace balanzo {
namespace {

std::string utf8Of(const wchar_t* text) {
  // A length of -1 makes the size include the terminating zero, so 1 means an empty text and 0 a
  // failed conversion.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();  // the terminating zero
  return utf8;
}

}  // namespace

HostArguments::HostArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    // Not expected; main's own arguments are the next best.
    keep(argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{});
    return;
  }
  std::vector<std::string> texts;
  for (int i = 1; i < count; ++i) texts.push_back(utf8Of(wide[i]));
  LocalFree(wide);
  keep(std::move(texts));
}

}  // namespace balanzo
