#include "terminal/host_arguments.h"

namespace balanzo {

// main's arguments are UTF-8 (or whatever bytes the file names hold) as they are.
HostArguments::HostArguments(int argc, char** argv) {
  keep(argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{});
}

}  // namespace balanzo
