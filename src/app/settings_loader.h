#pragma once
// Reads a --config file into Settings. Keys may be written flat ("time.ntp_servers") or nested one level
// under their section ({"time": {"ntp_servers": ...}}). Returns false with a message naming the file and
// the key on a file that is not a regular file of at most SETTINGS_MAX_BYTES, is not JSON (a number beyond
// a double, a NUL byte, nesting deeper than SETTINGS_MAX_DEPTH), or holds a key or a section of the wrong
// type; unknown keys only warn.
#include <cstddef>
#include <string>

#include "core/settings.h"

constexpr size_t SETTINGS_MAX_BYTES = 1 << 20;
constexpr int SETTINGS_MAX_DEPTH = 16;

bool LoadSettingsFile(const std::string& path, Settings& settings, std::string& error);
bool LoadSettingsText(const std::string& text, const std::string& path, Settings& settings, std::string& error);
