// An --input script: it parses into events within range, or fails naming a line and scheduling nothing.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/device/scripted_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptedDevice::Event> events;
  std::string error;
  if (!ScriptedDevice::ParseScript(text, events, error)) {
    if (!events.empty() || error.rfind("line ", 0) != 0) abort();
    return 0;
  }
  for (const auto& e : events) {
    if (!std::isfinite(e.at) || e.at < 0 || e.at > 1e7 || !std::isfinite(e.x) || !std::isfinite(e.y)) abort();
    if (e.hold < 0 || e.text.find('\n') != std::string::npos) abort();
  }
  return 0;
}
