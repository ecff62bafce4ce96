// The number conversions of the settings file and the screen in a loop,
// timed under node: built once with ASYNCIFY and once without
// (asyncify_cost.sh) to show what the waits that give the page its thread
// back cost in speed. As in the program, a wait through a virtual call can be
// reached from the loop, so ASYNCIFY instruments the code as it does there.
//
// Usage: asyncify_loop [ROUNDS]   (a second argument makes it wait once)
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "numbers/float_charconv.h"
#include "numbers/masked_format.h"
#include "numbers/number_text.h"

namespace {

// clang-format off
EM_ASYNC_JS(void, give_the_page_its_thread, (), {
  await new Promise(function (resolve) { setTimeout(resolve, 0); });
});
// clang-format on

struct Wait {
  virtual ~Wait() = default;
  virtual void wait() = 0;
};

struct PageWait final : Wait {
  void wait() override { give_the_page_its_thread(); }
};

constexpr std::uint32_t kPatterns = 1u << 16;

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 8;
  PageWait page;
  Wait& wait = page;
  std::uint64_t check = 0;
  const double start = emscripten_get_now();
  for (int round = 0; round < rounds; ++round) {
    for (std::uint32_t i = 0; i < kPatterns; ++i) {
      // Finite floats of every exponent, both signs.
      const std::uint32_t bits = (i * 0x9E3779B9u) & 0xBF7F'FFFFu;
      const float value = balanzo::bitCast<float>(bits);
      const std::string text = balanzo::numberToText(value);
      const balanzo::ParsedNumber read = balanzo::textToNumber(text, balanzo::NumberKind::float32);
      const std::string shown = balanzo::formatField(value, {3, true, 1});
      check += text.size() + shown.size() + static_cast<std::uint64_t>(read.next);
    }
    if (argc > 2) wait.wait();
  }
  const double elapsed = emscripten_get_now() - start;
  const double conversions = static_cast<double>(rounds) * kPatterns;
  std::printf("%.1f ns per value (written, read back, masked); %.0f ms for %.0f values; check %llu\n",
              elapsed * 1e6 / conversions, elapsed, conversions, static_cast<unsigned long long>(check));
  return 0;
}
