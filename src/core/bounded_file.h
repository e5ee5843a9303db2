#pragma once
// Reading a file the player or a tester hands us: regular files only (a FIFO would hang the game, a device
// like /dev/zero would never end) and never more than a limit, so a hostile file costs a clear error
// instead of a hang or all the memory.
#include <cstddef>
#include <string>

enum class FileRead {
  Ok,
  Missing,  // no such file (ENOENT)
  Refused,  // not a regular file, or larger than the limit
  Failed,   // the system refused (permission, a symlink loop, an I/O error)
};

// Reads the whole of `path` into `out` when it is a regular file of at most `maxBytes`. On anything but Ok,
// `error` says why in words fit for a message that also names the file.
FileRead ReadBoundedFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error);
