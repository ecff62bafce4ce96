// A fresh console on a scripted terminal, cleared in the program's colours.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "support/scripted_terminal.h"

namespace balanzo::testing {

class ConsoleFixture : public ::testing::Test {
 protected:
  ScriptedTerminal terminal;
  Console console{terminal};

  void SetUp() override {
    console.setColors(15, 0);
    console.clearScreen();
  }
  // A row of the screen as the user would see it now, without its trailing
  // blanks.
  std::string row(int r) {
    console.present();
    return terminal.row(r);
  }
};

}  // namespace balanzo::testing
