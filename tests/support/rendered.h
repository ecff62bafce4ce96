// The bytes one render sends, as a string of their own.
#pragma once

#include <string>

#include "terminal/screen_renderer.h"

namespace balanzo::testing {

inline std::string rendered(ScreenRenderer& renderer, const ScreenView& view) {
  std::string out;
  renderer.render(view, out);
  return out;
}

}  // namespace balanzo::testing
