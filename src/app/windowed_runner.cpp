#include <cstdio>

#include "app/runner.h"

int RunWindowed(const Options&) {
  std::fprintf(stderr, "pondrel: windowed mode is not built yet; run with --headless\n");
  return 1;
}
