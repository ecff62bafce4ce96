// A COM port: opened for overlapped input, set to 8 data bits, no parity,
// one stop bit at the baud. The wait handle is the event of an overlapped
// WaitCommEvent for a received character; a read takes the bytes the
// driver holds (ClearCommError counts them) with an overlapped ReadFile
// and, once none are left, starts the next wait. A port
// that fails (a USB adapter pulled) is closed and opened again a second
// later.
#include "live/windows/windows_sources.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

#include "core/program_errors.h"
#include "live/reopen_schedule.h"

namespace balanzo {

namespace {

constexpr Milliseconds kLookAgainMs = 20;

std::string upperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string devicePath(const std::string& name) {
  return name.rfind("\\\\.\\", 0) == 0 ? name : "\\\\.\\" + name;
}

std::string failure(const std::string& name, DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
      return name + ": no such device";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return name + ": permission denied (another program has the port open)";
    case ERROR_INVALID_PARAMETER:
      return name + ": the port refuses these settings (a baud rate it does not have?)";
    default:
      break;
  }
  char text[256] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                      text, sizeof text, nullptr);
  std::string reason(text, length);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) reason.pop_back();
  return name + ": " + (reason.empty() ? "error " + std::to_string(error) : reason);
}

class ComSource : public ReadingSource {
 public:
  ComSource(std::string name, int baud, const Clock& clock)
      : name_(std::move(name)), baud_(baud), clock_(clock), reopen_(clock) {
    waitEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    readEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  }
  ComSource(const ComSource&) = delete;
  ComSource& operator=(const ComSource&) = delete;
  ~ComSource() override {
    close();
    if (waitEvent_ != nullptr) CloseHandle(waitEvent_);
    if (readEvent_ != nullptr) CloseHandle(readEvent_);
  }

  // 0, or the error of the failure.
  DWORD open() {
    if (waitEvent_ == nullptr || readEvent_ == nullptr) return GetLastError();
    const std::string path = devicePath(name_);
    port_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                        nullptr);
    if (port_ == INVALID_HANDLE_VALUE) return GetLastError();
    DCB line{};
    line.DCBlength = sizeof line;
    COMMTIMEOUTS timeouts{};
    // Reads return at once with what is there.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    if (!GetCommState(port_, &line)) return closeWith(GetLastError());
    line.BaudRate = static_cast<DWORD>(baud_);
    line.ByteSize = 8;
    line.Parity = NOPARITY;
    line.StopBits = ONESTOPBIT;
    line.fBinary = TRUE;
    line.fParity = FALSE;
    line.fOutxCtsFlow = FALSE;
    line.fOutxDsrFlow = FALSE;
    line.fDtrControl = DTR_CONTROL_ENABLE;
    line.fRtsControl = RTS_CONTROL_ENABLE;
    line.fOutX = FALSE;
    line.fInX = FALSE;
    line.fNull = FALSE;
    line.fAbortOnError = FALSE;
    if (!SetCommState(port_, &line) || !SetCommTimeouts(port_, &timeouts) || !SetCommMask(port_, EV_RXCHAR | EV_ERR)) {
      return closeWith(GetLastError());
    }
    waiting_ = false;
    waitFails_ = false;
    armWait();
    return 0;
  }

  ReadResult read(std::string& appendTo) override {
    if (port_ == INVALID_HANDLE_VALUE) {
      if (!reopen_.due()) return {};
      if (const DWORD error = open(); error != 0) return dropped(error);
    }
    // The wait for a character ends done or cut short (some drivers end it
    // on any other request); either way the port is asked what it holds.
    takeWaitOutcome();
    lookAgainAtMs_ = clock_.nowMs() + kLookAgainMs;
    // Only the bytes the driver holds are asked for, so that the read never
    // waits (whatever the driver makes of the timeouts).
    const std::optional<DWORD> held = bytesHeld();
    if (!held) return dropped(GetLastError());
    if (*held == 0) {
      armWait();
      return {};
    }
    char buffer[4096];
    const DWORD want = std::min<DWORD>(*held, sizeof buffer);
    OVERLAPPED read{};
    read.hEvent = readEvent_;
    DWORD got = 0;
    if (!ReadFile(port_, buffer, want, &got, &read)) {
      const DWORD error = GetLastError();
      if (error != ERROR_IO_PENDING || !GetOverlappedResult(port_, &read, &got, TRUE)) return dropped(GetLastError());
    }
    if (got > 0) appendTo.append(buffer, got);
    return {ReadStatus::Data, {}};
  }

  std::intptr_t waitHandle() const override {
    return port_ == INVALID_HANDLE_VALUE || waitFails_ ? -1 : reinterpret_cast<std::intptr_t>(waitEvent_);
  }
  std::optional<Milliseconds> nextReadyMs() const override {
    if (port_ == INVALID_HANDLE_VALUE) return reopen_.dueMs();
    if (waitFails_) return lookAgainAtMs_;
    return std::nullopt;
  }
  std::string name() const override { return name_; }

 private:
  // Makes the wait handle tell the truth once the bytes are all taken: the
  // wait for the next character under way (started anew when the last one
  // completed), and the event set at once when bytes came in meanwhile.
  void armWait() {
    ResetEvent(waitEvent_);
    takeWaitOutcome();
    if (waitFails_) return;  // looked at on a timer instead
    if (!waiting_) {
      wait_ = OVERLAPPED{};
      wait_.hEvent = waitEvent_;
      mask_ = 0;
      if (WaitCommEvent(port_, &mask_, &wait_)) {
        SetEvent(waitEvent_);
      } else if (GetLastError() == ERROR_IO_PENDING) {
        waiting_ = true;
      } else {
        waitFails_ = true;
        return;
      }
    }
    if (bytesHeld().value_or(0) > 0) SetEvent(waitEvent_);
  }

  // The wait for a character under way, if it has ended: done, or failed
  // (the driver cannot wait, and the port is looked at on a timer).
  void takeWaitOutcome() {
    if (!waiting_) return;
    DWORD ignored = 0;
    if (GetOverlappedResult(port_, &wait_, &ignored, FALSE)) {
      waiting_ = false;
    } else if (GetLastError() != ERROR_IO_INCOMPLETE) {
      waiting_ = false;
      waitFails_ = true;
    }
  }

  // The count of received bytes the driver holds; nothing when the port
  // cannot be asked (GetLastError tells why).
  std::optional<DWORD> bytesHeld() {
    COMSTAT status{};
    DWORD errors = 0;
    if (!ClearCommError(port_, &errors, &status)) return std::nullopt;
    return status.cbInQue;
  }

  ReadResult dropped(DWORD error) {
    close();
    reopen_.dropped();
    return {ReadStatus::Error, failure(name_, error) + "; trying again"};
  }

  DWORD closeWith(DWORD error) {
    close();
    return error;
  }

  void close() {
    if (port_ == INVALID_HANDLE_VALUE) return;
    if (waiting_) {
      CancelIo(port_);
      DWORD ignored = 0;
      GetOverlappedResult(port_, &wait_, &ignored, TRUE);
      waiting_ = false;
    }
    CloseHandle(port_);
    port_ = INVALID_HANDLE_VALUE;
  }

  std::string name_;
  int baud_;
  const Clock& clock_;
  HANDLE port_ = INVALID_HANDLE_VALUE;
  HANDLE waitEvent_ = nullptr;
  HANDLE readEvent_ = nullptr;
  OVERLAPPED wait_{};
  DWORD mask_ = 0;
  bool waiting_ = false;
  // The driver cannot wait for a character (wine on a pty, which has no
  // modem lines): the port is looked at every kLookAgainMs instead.
  bool waitFails_ = false;
  Milliseconds lookAgainAtMs_ = 0;
  ReopenSchedule reopen_;
};

}  // namespace

bool isComPortName(const std::string& name) {
  std::string port = upperCase(name);
  if (port.rfind("\\\\.\\", 0) == 0) port = port.substr(4);
  if (port.size() < 4 || port.size() > 6 || port.rfind("COM", 0) != 0) return false;
  const std::string digits = port.substr(3);
  if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) return false;
  const int number = std::stoi(digits);
  return number >= 1 && number <= 256 && digits.front() != '0';
}

std::unique_ptr<ReadingSource> openComSource(const std::string& name, int baud, const Clock& clock) {
  auto source = std::make_unique<ComSource>(name, baud, clock);
  if (const DWORD error = source->open(); error != 0) throw FatalError(failure(name, error), {}, kFailureStatus);
  return source;
}

}  // namespace balanzo
