/*
 * Builds each event as one line of key=value text with a UTC time and sends it to stderr. Write
 * assembles the line, passing msg and the field values through Quote; keys go out as given. The
 * quiet flag is only stored here: Write does not consult it, so code that logs requests has to ask
 * RequestsQuiet.
 */
#include "server_log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace server_log {
namespace {
std::atomic<bool> quietRequests{false};

const char* Name(Level level) {
  switch (level) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
  }
  return "info";
}

int Priority(Level level) {  // sd-daemon(3) prefixes
  return level == Level::Error ? 3 : level == Level::Warning ? 4 : level == Level::Info ? 6 : 7;
}
}  // namespace

std::string Quote(std::string_view value) {
  bool plain = !value.empty();
  for (char c : value) plain = plain && c > ' ' && c != '"' && c != '=' && c != '\\' && c != 0x7f;
  if (plain) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    if (c == '\n' || c == '\r' || c == '\t') {
      // A run of line breaks and tabs becomes one space, so "a\n\nb" gives "a b". The opening
      // quote is already in out, so back() has a character to read.
      if (out.back() != ' ') out += ' ';
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) {
      out += '?';
    } else {
      out += c;
    }
  }
  while (out.size() > 1 && out.back() == ' ') out.pop_back();
  out += '"';
  return out;
}

void Write(Level level, std::string_view msg, std::initializer_list<Field> fields) {
  // Read once, at the first call; later changes to the environment have no effect.
  static const bool journal = std::getenv("JOURNAL_STREAM") != nullptr;
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char stamp[80];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  std::string line;
  if (journal) {
    line += '<';
    // Each priority is a single digit, so adding it to '0' gives its character.
    line += char('0' + Priority(level));
    line += '>';
  }
  line += stamp;
  line += " level=";
  line += Name(level);
  line += " msg=";
  line += Quote(msg);
  for (const auto& [key, value] : fields) {
    line += ' ';
    line += key;
    line += '=';
    line += Quote(value);
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);  // one write: lines from threads never interleave
}

void SetRequestsQuiet(bool quiet) {
  quietRequests.store(quiet);
}
bool RequestsQuiet() {
  return quietRequests.load();
}

}  // namespace server_log
