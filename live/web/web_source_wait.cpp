#include "live/source_wait.h"

namespace balanzo {

namespace {

// In a browser nothing may block: the page's event loop brings the bytes.
class NoWait : public SourceWait {
 public:
  void wait(std::span<const std::intptr_t>, std::optional<Milliseconds>, const Clock&) override {}
};

}  // namespace

SourceWait& hostSourceWait() {
  static NoWait wait;
  return wait;
}

}  // namespace balanzo
