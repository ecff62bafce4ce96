// The signals the program acts on, turned into something the key wait and
// the output can see: the handlers only note the signal and write a byte to
// a pipe, and the wait (PosixTerminal::waitForKeys) or a write waiting for
// room on the screen acts on it.
//
//   every signal whose default action ends the process without a core dump
//   (SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
//   SIGPWR, SIGSTKFLT, SIGIO/SIGPOLL where the system has them, and the
//   real-time signals)
//                             the program is asked to end (128 + signal),
//                             terminal restored
//   SIGWINCH                  the terminal changed size: repaint
//   SIGTSTP                   stopped from outside (Ctrl-Z itself is a key):
//                             the terminal is given back, then the program
//                             stops
//   SIGCONT                   going on again: raw mode again, repaint
//   SIGPIPE                   ignored: a lost screen fails write() instead
//   SIGXFSZ                   ignored: a write past the file-size limit fails
//                             with EFBIG, and a save reports "Disk full"
//                             rather than the program dying
//   SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS,
//   SIGXCPU                   a crash or a limit reached: the terminal is put
//                             back from bytes prepared beforehand, then the
//                             signal goes on with its default action
#pragma once

#include <csignal>
#include <string_view>
#include <utility>
#include <vector>

namespace balanzo {

struct SignalEvents {
  int terminateSignal = 0;  // 0: none
  bool resized = false;
  bool suspend = false;
  bool resumed = false;
};

// How a write waiting for room on the screen ended.
enum class WriteEnd { done, refused, terminated };

// Only one exists at a time; it puts the previous handlers back when it goes.
class SignalWatch {
 public:
  // Throws FatalError when no pipe can be had.
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Becomes readable when a signal has arrived.
  int wakeFd() const { return pipe_[0]; }
  // Empties the pipe and reports (and clears) what arrived.
  SignalEvents take();
  // A request to end has arrived (and is not cleared).
  bool terminating() const;
  // The status that request asks for (128 and the signal's number), or 0.
  int stopStatus() const;

  // Writes all of `bytes` to `fd` in short writes (on a blocking descriptor
  // each once poll() has found room), waiting for room as long as it takes,
  // but no longer once a request to end arrives. `errorCode` is errno of a
  // refusal.
  WriteEnd writeAll(int fd, std::string_view bytes, int& errorCode);

 private:
  void drain();

  int pipe_[2] = {-1, -1};
  std::vector<std::pair<int, struct sigaction>> previous_;
};

}  // namespace balanzo
