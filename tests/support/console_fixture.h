// A fresh console on a scripted terminal, cleared in the program's colours.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "support/scripted_terminal.h"

namespace balanzo::testing {

// A row of the console's screen without its trailing blanks.
inline std::string trimmedRow(const Console& console, int row) {
  std::string text = console.rowText(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class ConsoleFixture : public ::testing::Test {
 protected:
  ScriptedTerminal terminal;
  Console console{terminal};

  void SetUp() override {
    console.setColors(15, 0);
    console.clearScreen();
  }
  std::string row(int r) const { return trimmedRow(console, r); }
};

}  // namespace balanzo::testing
