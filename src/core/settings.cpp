#include "core/settings.h"

#include <charconv>

Settings& Settings::Current() {
  static Settings s;
  return s;
}

bool SplitHostPort(const std::string& text, int defaultPort, std::string& host, int& port) {
  std::string h = text;
  int p = defaultPort;
  size_t colon = std::string::npos;
  if (!h.empty() && h.front() == '[') {  // [v6]:port
    const size_t close = h.find(']');
    if (close == std::string::npos) return false;
    if (close + 1 < h.size()) {
      if (h[close + 1] != ':') return false;
      colon = close + 1;
    }
    host = h.substr(1, close - 1);
  } else {
    colon = h.rfind(':');
    if (colon != std::string::npos && h.find(':') != colon) colon = std::string::npos;  // bare v6 address
    host = h.substr(0, colon);
  }
  if (colon != std::string::npos) {
    const std::string ps = h.substr(colon + 1);
    auto [ptr, ec] = std::from_chars(ps.data(), ps.data() + ps.size(), p);
    if (ec != std::errc() || ptr != ps.data() + ps.size() || p < 1 || p > 65535) return false;
  }
  port = p;
  return !host.empty();
}
