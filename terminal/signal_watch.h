// The signals the program acts on, turned into something the key wait can
// see: the handlers only note the signal and write a byte to a pipe, and the
// wait (PosixTerminal::waitForKeys) acts on it.
//
//   SIGTERM, SIGHUP, SIGINT   the program is asked to end (128 + signal)
//   SIGWINCH                  the terminal changed size: repaint
//   SIGTSTP                   stopped from outside (Ctrl-Z itself is a key):
//                             the terminal is given back, then the program
//                             stops
//   SIGCONT                   going on again: raw mode again, repaint
//   SIGPIPE                   ignored: a lost screen fails write() instead
//   SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT
//                             a crash: the terminal is put back from bytes
//                             prepared beforehand, then the signal goes on
//                             with its default action
#pragma once

#include <csignal>

namespace balanzo {

struct SignalEvents {
  int terminateSignal = 0;  // 0: none
  bool resized = false;
  bool suspend = false;
  bool resumed = false;
};

// Only one exists at a time; it puts the previous handlers back when it goes.
class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Becomes readable when a signal has arrived.
  int wakeFd() const { return pipe_[0]; }
  // Empties the pipe and reports (and clears) what arrived.
  SignalEvents take();

 private:
  int pipe_[2] = {-1, -1};
  struct sigaction previous_[13] = {};
};

}  // namespace balanzo
