#include "cli/zemtool.h"

#include <iostream>
#include <string_view>
#include <vector>

#include "system/signal_cleanup.h"

int main(int argc, char** argv) {
  // Temporary files of a write broken off go with it.
  zem::cleanUpOnEndingSignals();
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return zem::runZemtool(arguments, std::cout, std::cerr);
}
