#pragma once
// What the save file's parts share: which file a document came from, and path helpers.
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

namespace save_file_detail {

std::string BaseName(const std::string& path);

// Which file the cached document came from: a rename gives a new inode, so a replaced file never matches;
// the change time also moves with a new mode or owner, so a file made readable again is tried again.
struct Identity {
  dev_t dev = 0;
  ino_t ino = 0;
  mode_t mode = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  int64_t ctimeNs = 0;
  bool operator==(const Identity&) const = default;
};

// nullopt for no file; `error` (and `errnum`) set when the system refused to say.
std::optional<Identity> StatFile(const std::string& path, std::string& error, int& errnum);

}  // namespace save_file_detail
