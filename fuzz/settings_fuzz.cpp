// A --config file: it loads or fails with a message naming the file; a loaded one holds only servers the
// resolver may be given.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/settings_loader.h"
#include "platform/engine/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (Debug::SetStderrEnabled(false), true);  // unknown keys warn on every run
  (void)quiet;
  Settings s;
  std::string error;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!LoadSettingsText(text, "fuzz.json", s, error)) {
    if (error.rfind("fuzz.json: ", 0) != 0) abort();
    return 0;
  }
  std::string host;
  int port = 0;
  if (s.ntpServers.empty()) abort();
  for (const std::string& server : s.ntpServers)
    if (!SplitHostPort(server, 123, host, port)) abort();
  if (!SplitHostPort(s.daytimeServer, 13, host, port)) abort();
  return 0;
}
