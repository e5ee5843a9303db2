/*
 * Replaces a file through a temporary one, appends to a file, and clears temporaries that killed
 * processes left. WriteFileAtomically keeps a fixed order: create the temporary next to the
 * target, write, flush, close, rename, then flush the folder; a failure before the rename leaves
 * the target untouched. Errors pass through Fail, which also removes the temporary.
 * RemoveStaleTemporaries relies on the name pattern that TemporaryName makes.
 */
#include "core/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/paths.h"

namespace {
// The whole buffer, across short writes and interrupted calls; errno tells why when it fails.
bool WriteAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

std::atomic<unsigned> sequence{0};
std::atomic<long> renames{0};

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "<name>.tmp.<pid>.<n>": the pid lets a later run tell a dead writer's leftover from a live one's.
std::string TemporaryName(const std::string& path) {
  return path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(sequence++);
}

void CrashHereIfAsked() {
  const char* at = std::getenv("PONDREL_CRASH_AT_RENAME");
  if (!at || !*at) return;
  if (++renames == std::atol(at)) ::kill(::getpid(), SIGKILL);
}

bool Fail(AtomicWriteError& error, const char* step, const std::string& tmp) {
  // errno is read first, because building the text or the unlink may change it. An empty tmp
  // removes nothing, so a failed append leaves its file in place.
  error.errnum = errno;
  error.step = step;
  error.text = std::string(step) + ": " + std::strerror(error.errnum);
  if (!tmp.empty()) ::unlink(tmp.c_str());
  return false;
}
}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, AtomicWriteError& error) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  std::string tmp;
  int fd = -1;
  // A name already taken (EEXIST) is followed by a try with the next number; other errors end the
  // loop, except that a missing folder is created first.
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    tmp = TemporaryName(path);
    fd = ::open(tmp.c_str(), kFlags, 0600);
    if (fd < 0 && errno == ENOENT && Paths::EnsureDir(FolderOf(path))) fd = ::open(tmp.c_str(), kFlags, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Fail(error, "create", "");
  if (!WriteAll(fd, bytes)) {
    // close may overwrite errno, so the cause of the failed write is carried around it.
    const int e = errno;
    ::close(fd);
    errno = e;
    return Fail(error, "write", tmp);
  }
  if (::fsync(fd) != 0) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return Fail(error, "flush", tmp);
  }
  if (::close(fd) != 0) return Fail(error, "write", tmp);
  CrashHereIfAsked();
  if (::rename(tmp.c_str(), path.c_str()) != 0) return Fail(error, "replace", tmp);
  // The rename itself lives in the folder: sync it too, or a power loss may bring back the old file.
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place, so a folder that cannot be opened or flushed does not turn
  // the result into a failure.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool AppendToFile(const std::string& path, const std::string& bytes, AtomicWriteError& error) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return Fail(error, "create", "");
  struct stat st {};
  // O_NOFOLLOW stops a link at the open, but a device or a FIFO with a reader can get this far, so
  // the type is checked before any byte goes out.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return Fail(error, "create", "");
  }
  if (!WriteAll(fd, bytes)) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return Fail(error, "write", "");
  }
  ::close(fd);
  return true;
}

void RemoveStaleTemporaries(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string prefix = BaseName(path) + ".tmp.";
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    // atol stops at the next dot: for "a.tmp.123.4" the rest is "123.4" and the pid 123.
    const long pid = std::atol(rest.c_str());
    // Signal 0 sends nothing and only asks whether the process exists; EPERM means it does, but
    // this user may not signal it.
    if (pid <= 0 || (::kill(pid_t(pid), 0) == 0 || errno == EPERM)) continue;  // a live writer's
    const std::string full = folder + "/" + name;
    struct stat st {};
    if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(full.c_str());
  }
  ::closedir(d);
}
