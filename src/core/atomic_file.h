#pragma once
// Writing a file of the data folder so that a crash or a power loss leaves either the old or the new file:
// the bytes go to a temporary file of a unique name, created exclusively and never through a link, are
// flushed to the disk, and the temporary file is renamed over the target; then the folder is flushed too.
//
// PONDREL_CRASH_AT_RENAME=N (crash tests only) kills the process with SIGKILL just before the N-th rename of
// this process, after the temporary file is complete: the moment between two writes of one change.
#include <string>

struct AtomicWriteError {
  int errnum = 0;    // the system's error number of the failing step
  std::string step;  // "create", "write", "flush", "replace"
  std::string text;  // "<step>: <system's words>"
};

// Writes `bytes` to `path` atomically (mode 0600 for a new file). False with `error` filled on failure; the
// target is then untouched and no temporary file stays behind.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, AtomicWriteError& error);

// Appends `bytes` to the regular file at `path` (created 0600 if missing). A FIFO, a device or a link at the
// path is refused instead of followed or waited on.
bool AppendToFile(const std::string& path, const std::string& bytes, AtomicWriteError& error);

// Removes temporary files left by writers of `path` that were killed (their process no longer runs).
void RemoveStaleTemporaries(const std::string& path);
