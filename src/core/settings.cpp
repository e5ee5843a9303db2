#include "core/settings.h"

#include <cctype>
#include <charconv>

namespace {
// A DNS name or an IPv4 address: letters, digits, '-', '_' and '.'. An IPv6 address: hex digits, ':' and
// '.', with an optional "%zone". Nothing else may reach the resolver (no NUL, blank or line break).
bool HostValid(const std::string& host, bool v6) {
  if (host.empty() || host.size() > 253) return false;
  const size_t zone = v6 ? host.find('%') : std::string::npos;
  for (size_t i = 0; i < host.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(host[i]);
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool ok;
    if (v6 && i < zone) {
      ok = std::isxdigit(c) || c == ':' || c == '.';
    } else if (v6 && i == zone) {
      ok = i + 1 < host.size();
    } else {
      ok = alnum || c == '-' || c == '_' || c == '.';
    }
    if (!ok) return false;
  }
  return true;
}
}  // namespace

bool SplitHostPort(const std::string& text, int defaultPort, std::string& host, int& port) {
  std::string h = text;
  int p = defaultPort;
  size_t colon = std::string::npos;
  bool v6 = false;
  if (!h.empty() && h.front() == '[') {  // [v6]:port
    v6 = true;
    const size_t close = h.find(']');
    if (close == std::string::npos) return false;
    if (close + 1 < h.size()) {
      if (h[close + 1] != ':') return false;
      colon = close + 1;
    }
    host = h.substr(1, close - 1);
  } else {
    colon = h.rfind(':');
    if (colon != std::string::npos && h.find(':') != colon) {  // bare v6 address
      colon = std::string::npos;
      v6 = true;
    }
    host = h.substr(0, colon);
  }
  if (colon != std::string::npos) {
    const std::string ps = h.substr(colon + 1);
    auto [ptr, ec] = std::from_chars(ps.data(), ps.data() + ps.size(), p);
    if (ec != std::errc() || ptr != ps.data() + ps.size() || p < 1 || p > 65535) return false;
  }
  port = p;
  return HostValid(host, v6);
}
