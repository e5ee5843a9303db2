#pragma once
// Reads a --config file into Settings. Keys may be written flat ("time.ntp_servers") or nested
// ({"time": {"ntp_servers": ...}}). Returns false with a message naming the file and the key on a file that
// is not JSON or a key of the wrong type; unknown keys only warn.
#include <string>

#include "core/settings.h"

bool LoadSettingsFile(const std::string& path, Settings& settings, std::string& error);
bool LoadSettingsText(const std::string& text, const std::string& path, Settings& settings, std::string& error);
