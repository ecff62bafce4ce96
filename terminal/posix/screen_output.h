// The descriptor the screen is written through. Where the output is a
// terminal (or a pipe, where the system lets it be opened anew), an open
// file description of the program's own, opened anew on the same terminal
// or pipe and made non-blocking: a write then never blocks past a request
// to end, and the flags of the description the program shares with the
// shell are never touched (an O_NONBLOCK left there by a program killed with
// SIGKILL, which nothing can undo, would fail the shell's next program with
// "Resource temporarily unavailable"). Elsewhere (a file, or what cannot be
// opened anew) the shared descriptor as it is: each write then waits for
// room with poll() first and is short enough not to block (kWriteChunk).
#pragma once

namespace balanzo {

class ScreenOutput {
 public:
  explicit ScreenOutput(int sharedFd);
  ~ScreenOutput();
  ScreenOutput(const ScreenOutput&) = delete;
  ScreenOutput& operator=(const ScreenOutput&) = delete;

  int fd() const { return ownFd_ >= 0 ? ownFd_ : sharedFd_; }
  // Whether the screen has a description of the program's own.
  bool own() const { return ownFd_ >= 0; }

 private:
  int sharedFd_;
  int ownFd_ = -1;
};

}  // namespace balanzo
