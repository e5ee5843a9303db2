#pragma once
// ServerLog: one line per event on stderr, for operators and journald:
//   2026-01-02T03:04:05.678Z level=info msg=request method=POST path=cloud status=200 ms=0.8 client=192.0.2.1
// Values with spaces or quotes are quoted; line breaks inside a value become spaces, so a database error
// stays on one line. Under systemd (JOURNAL_STREAM set) each line also starts with its syslog priority.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace server_log {

enum class Level { Debug, Info, Warning, Error };
using Field = std::pair<std::string_view, std::string_view>;

// `msg` is a fixed event name ("listening", "request", "reload"); fields carry the rest.
void Write(Level level, std::string_view msg, std::initializer_list<Field> fields = {});
// Request lines are left out (--quiet); events are always written.
void SetRequestsQuiet(bool quiet);
bool RequestsQuiet();
// The value as it would appear in a line (for tests).
std::string Quote(std::string_view value);

}  // namespace server_log
