// balanzo-pad-simulator: four corner scales on a pseudo-terminal, for trying
// the live mode without scales and for the end-to-end tests. It opens a pty
// (four, one per pad, for the indicator format), prints the path(s) to give
// to --live on standard output, one a line, and plays a scenario in one of
// the pads' line formats at 10 to 80 lines a second:
//   settle   the four corners steady, a little noise
//   bolt     steady, then a turn of the jack bolt every 6 s (--turns N):
//            LF and RR gain, RF and LR lose, so the cross moves
//   noise    steady with more noise and now and then an outlier
//   dropout  steady, then nothing for 3 s, then steady again
//   all      steady, a bolt turn at 5 s, a drop-out at 12 s, steady on
// Lines on standard input steer it: "turn" (or "t") turns the bolt now,
// "drop" (or "d") drops out for 3 s, "quit" (or "q") ends it; at the end of
// standard input it plays on (--seconds S ends it after S seconds).
//
//   balanzo-pad-simulator [--format own|colon|json|json-corner|numbers|indicator]
//                         [--rate HZ] [--scenario NAME] [--unit lb|kg]
//                         [--turns N] [--seconds S] [--link PATH]
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::array<const char*, 4> kCornerNames = {"LF", "RF", "LR", "RR"};
constexpr std::array<const char*, 4> kColonNames = {"FL", "FR", "RL", "RR"};
// The car at rest, in lb.
constexpr std::array<double, 4> kBaseLb = {694.2, 606.0, 670.1, 585.3};
// One turn of the bolt moves this much onto LF and RR, off RF and LR.
constexpr double kTurnLb = 6.0;
constexpr double kTransientSeconds = 0.6;
constexpr double kDropSeconds = 3.0;
constexpr double kKgPerLb = 0.45359237;

struct Options {
  std::string format = "own";
  int rate = 20;
  std::string scenario = "all";
  bool kg = false;
  int turns = 1;
  double seconds = 0;  // 0: until told to quit
  std::string link;
};

[[noreturn]] void usage(const std::string& problem) {
  std::fprintf(stderr,
               "balanzo-pad-simulator: %s\n"
               "Usage: balanzo-pad-simulator [--format own|colon|json|json-corner|numbers|indicator]\n"
               "                             [--rate HZ (10-80)] [--scenario settle|bolt|noise|dropout|all]\n"
               "                             [--unit lb|kg] [--turns N] [--seconds S] [--link PATH]\n",
               problem.c_str());
  std::exit(2);
}

Options optionsOf(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) usage(name + " needs a value");
    const std::string value = argv[++i];
    if (name == "--format") {
      options.format = value;
      if (value != "own" && value != "colon" && value != "json" && value != "json-corner" && value != "numbers" &&
          value != "indicator") {
        usage("unknown format '" + value + "'");
      }
    } else if (name == "--rate") {
      options.rate = std::atoi(value.c_str());
      if (options.rate < 10 || options.rate > 80) usage("--rate is 10 to 80");
    } else if (name == "--scenario") {
      options.scenario = value;
      if (value != "settle" && value != "bolt" && value != "noise" && value != "dropout" && value != "all") {
        usage("unknown scenario '" + value + "'");
      }
    } else if (name == "--unit") {
      if (value != "lb" && value != "kg") usage("--unit is lb or kg");
      options.kg = value == "kg";
    } else if (name == "--turns") {
      options.turns = std::atoi(value.c_str());
    } else if (name == "--seconds") {
      options.seconds = std::atof(value.c_str());
    } else if (name == "--link") {
      options.link = value;
    } else {
      usage("unrecognised argument '" + name + "'");
    }
  }
  return options;
}

// A pty whose program side stays open here, raw, so that a reader may come
// and go; its lines are dropped while nobody reads them.
struct Pad {
  int master = -1;
  int slave = -1;
  std::string path;
};

Pad openPad() {
  Pad pad;
  pad.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (pad.master < 0 || grantpt(pad.master) != 0 || unlockpt(pad.master) != 0) {
    std::perror("balanzo-pad-simulator: pty");
    std::exit(1);
  }
  pad.path = ptsname(pad.master);
  pad.slave = open(pad.path.c_str(), O_RDWR | O_NOCTTY);
  termios settings{};
  tcgetattr(pad.slave, &settings);
  cfmakeraw(&settings);
  tcsetattr(pad.slave, TCSANOW, &settings);
  fcntl(pad.master, F_SETFL, fcntl(pad.master, F_GETFL) | O_NONBLOCK);
  return pad;
}

void send(const Pad& pad, const std::string& line) {
  const std::string bytes = line + "\r\n";
  if (write(pad.master, bytes.data(), bytes.size()) < 0) {
    // Nobody reading and the pty full: the line is lost, as a pad's would be.
  }
}

// The same noise every run: a small linear congruential generator.
struct Noise {
  std::uint32_t state = 12345;
  double next() {  // -1 to 1
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
  }
};

std::string number(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

struct Scene {
  std::array<double, 4> weights{};
  bool moving = false;
  bool silent = false;
};

class Scenario {
 public:
  explicit Scenario(const Options& options) : options_(options) {
    if (options.scenario == "bolt") {
      for (int i = 0; i < options.turns; ++i) turnAt(5.0 + 6.0 * i);
    } else if (options.scenario == "dropout") {
      dropAt(5.0);
    } else if (options.scenario == "all") {
      turnAt(5.0);
      dropAt(12.0);
    }
  }

  void turnAt(double t) { turns_.push_back(t); }
  void dropAt(double t) { drops_.push_back(t); }

  Scene at(double t) {
    Scene scene;
    double turned = 0;
    for (double start : turns_) {
      if (t < start) continue;
      const double part = std::min(1.0, (t - start) / kTransientSeconds);
      // The transient: the car rocks while the bolt turns, then stands.
      const double rock = part < 1.0 ? 4.0 * std::sin(part * 3.14159 * 3) : 0.0;
      turned += kTurnLb * part + rock;
      scene.moving = scene.moving || part < 1.0;
    }
    for (double start : drops_) scene.silent = scene.silent || (t >= start && t < start + kDropSeconds);
    const bool noisy = options_.scenario == "noise";
    const std::array<double, 4> sign = {1, -1, -1, 1};
    for (std::size_t i = 0; i < 4; ++i) {
      double w = kBaseLb[i] + sign[i] * turned + (noisy ? 0.3 : 0.1) * noise_.next();
      if (noisy && noise_.next() > 0.97) w += 25;  // an outlier
      scene.weights[i] = options_.kg ? w * kKgPerLb : w;
    }
    return scene;
  }

 private:
  const Options& options_;
  std::vector<double> turns_;
  std::vector<double> drops_;
  Noise noise_;
};

// The lines of one tick, per pad (one pad but for the indicator format).
std::vector<std::string> linesOf(const Options& options, const Scene& scene) {
  const char* unit = options.kg ? "kg" : "lb";
  const auto& w = scene.weights;
  const std::string f = options.format;
  if (f == "own") {
    std::string line;
    for (std::size_t i = 0; i < 4; ++i) line += std::string(kCornerNames[i]) + "=" + number(w[i], 1) + " ";
    return {line + "U=" + unit + " S=" + (scene.moving ? "0" : "1")};
  }
  if (f == "colon") {
    std::string line;
    for (std::size_t i = 0; i < 4; ++i) line += std::string(i ? " " : "") + kColonNames[i] + ": " + number(w[i], 1);
    return {line};
  }
  if (f == "json") {
    std::string line = "{";
    for (std::size_t i = 0; i < 4; ++i) line += std::string("\"") + kCornerNames[i] + "\":" + number(w[i], 1) + ",";
    return {line + "\"unit\":\"" + unit + "\",\"stable\":" + (scene.moving ? "false" : "true") + "}"};
  }
  if (f == "json-corner") {
    std::string lines;
    for (std::size_t i = 0; i < 4; ++i) {
      if (i) lines += "\r\n";
      lines += std::string("{\"corner\":\"") + kCornerNames[i] + "\",\"weight\":" + number(w[i], 1) + ",\"unit\":\"" +
               unit + "\"}";
    }
    return {lines};
  }
  if (f == "numbers") {
    return {number(w[0], 1) + "," + number(w[1], 1) + "," + number(w[2], 1) + "," + number(w[3], 1)};
  }
  std::vector<std::string> lines;  // indicator: one line per pad
  for (std::size_t i = 0; i < 4; ++i) {
    char text[48];
    std::snprintf(text, sizeof text, "%s,GS,%+07.1f %s", scene.moving ? "US" : "ST", w[i], unit);
    lines.emplace_back(text);
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = optionsOf(argc, argv);
  const bool onePadEach = options.format == "indicator";
  std::vector<Pad> pads(onePadEach ? 4 : 1);
  for (std::size_t i = 0; i < pads.size(); ++i) {
    pads[i] = openPad();
    std::string link = options.link;
    if (!link.empty() && onePadEach) link += std::string("-") + kCornerNames[i];
    if (!link.empty()) {
      unlink(link.c_str());
      if (symlink(pads[i].path.c_str(), link.c_str()) != 0) std::perror("balanzo-pad-simulator: --link");
    }
    if (onePadEach) {
      std::printf("%s=%s\n", kCornerNames[i], (link.empty() ? pads[i].path : link).c_str());
    } else {
      std::printf("%s\n", (link.empty() ? pads[i].path : link).c_str());
    }
  }
  std::fflush(stdout);

  Scenario scenario(options);
  const auto start = Clock::now();
  const auto period = std::chrono::microseconds(1000000 / options.rate);
  auto next = start;
  bool input = true;
  std::string pending;
  while (true) {
    const double t = std::chrono::duration<double>(Clock::now() - start).count();
    if (options.seconds > 0 && t >= options.seconds) break;
    const Scene scene = scenario.at(t);
    if (!scene.silent) {
      const auto lines = linesOf(options, scene);
      for (std::size_t i = 0; i < lines.size(); ++i) send(pads[i], lines[i]);
    }
    next += period;
    // Until the next line, the steering lines on standard input.
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
      if (left <= 0) break;
      pollfd steer = {STDIN_FILENO, POLLIN, 0};
      if (poll(&steer, input ? 1 : 0, static_cast<int>(left)) <= 0) continue;
      char bytes[256];
      const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
      if (got <= 0) {
        input = false;  // no more steering; play on
        continue;
      }
      pending.append(bytes, static_cast<std::size_t>(got));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        const std::string command = pending.substr(0, end);
        const double now = std::chrono::duration<double>(Clock::now() - start).count();
        if (command == "turn" || command == "t") scenario.turnAt(now);
        if (command == "drop" || command == "d") scenario.dropAt(now);
        if (command == "quit" || command == "q") return 0;
      }
    }
  }
  return 0;
}
