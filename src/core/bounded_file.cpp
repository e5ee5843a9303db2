#include "core/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

FileRead ReadBoundedFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error) {
  out.clear();
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one. The type is checked on the open
  // descriptor, so a file swapped in between cannot slip past.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int e = errno;
    error = std::strerror(e);
    return e == ENOENT ? FileRead::Missing : FileRead::Failed;
  }
  struct stat st {};
  FileRead result = FileRead::Ok;
  if (::fstat(fd, &st) != 0) {
    error = std::strerror(errno);
    result = FileRead::Failed;
  } else if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
    result = FileRead::Refused;
  } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    error = "it is larger than " + std::to_string(maxBytes) + " bytes";
    result = FileRead::Refused;
  } else {
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[16384];
    // The size may change while reading; the limit holds whatever the file does.
    while (result == FileRead::Ok) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = std::strerror(errno);
        result = FileRead::Failed;
      } else if (n == 0) {
        break;
      } else if (out.size() + static_cast<size_t>(n) > maxBytes) {
        error = "it is larger than " + std::to_string(maxBytes) + " bytes";
        result = FileRead::Refused;
      } else {
        out.append(buf, static_cast<size_t>(n));
      }
    }
  }
  ::close(fd);
  if (result != FileRead::Ok) out.clear();
  return result;
}
