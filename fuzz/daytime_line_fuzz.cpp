// A Daytime answer from any TCP peer: whatever it yields is a real date no older than the floor asked for.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "clock/time_protocols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const DateTime floor : {DateTime(2000, 1, 1), time_protocols::EarliestTrustedTime()}) {
    const auto t = time_protocols::ParseDaytime(text, floor);
    if (t && (*t < floor || t->Year() > 2099)) abort();
  }
  return 0;
}
