/*
 * Opens a TCP stream on a non-blocking socket and uses poll to limit the time spent connecting and
 * reading. Connect drops any earlier connection and leaves fd_ open only on success. ReadToEnd and
 * Send use that same descriptor, still non-blocking, so they take EAGAIN as a reason to wait and
 * not as an error. Neither closes the socket when it fails; the owner does that.
 */
#include "platform/net/tcp_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {
// Takes the error as a value because a failed connect is reported through SO_ERROR and not errno.
std::string Errno(const char* what, int err) {
  return std::string(what) + ": " + std::strerror(err);
}

// Clamped at 0, since poll takes a negative time-out as "wait for ever".
int MsLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}
}  // namespace

bool TcpConnection::Connect(const Endpoint& to, int timeoutMs, std::string& error) {
  Close();
  fd_ = socket(to.family(), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) {
    error = Errno("socket", errno);
    return false;
  }
  if (connect(fd_, to.sa(), to.length) != 0) {
    // EINPROGRESS is the normal answer of a non-blocking connect; the outcome arrives later
    // through poll.
    if (errno != EINPROGRESS) {
      error = Errno("connect", errno);
      Close();
      return false;
    }
    pollfd p{fd_, POLLOUT, 0};
    int rc;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
      rc = poll(&p, 1, MsLeft(deadline));
    } while (rc < 0 && errno == EINTR);
    if (rc <= 0) {
      error = rc == 0 ? "connect: timed out" : Errno("poll", errno);
      Close();
      return false;
    }
    // The socket also becomes ready when the connection fails, so only SO_ERROR tells success from
    // refusal.
    int soError = 0;
    socklen_t len = sizeof soError;
    getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len);
    if (soError != 0) {
      error = Errno("connect", soError);
      Close();
      return false;
    }
  }
  return true;
}

bool TcpConnection::ReadToEnd(std::string& out, int timeoutMs, size_t maxBytes, std::string& error) {
  out.clear();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char buf[1024];
  while (out.size() < maxBytes) {
    pollfd p{fd_, POLLIN, 0};
    const int rc = poll(&p, 1, MsLeft(deadline));
    if (rc < 0 && errno == EINTR) continue;
    if (rc == 0) {
      error = "read: timed out";
      return false;
    }
    if (rc < 0) {
      error = Errno("poll", errno);
      return false;
    }
    // The limit keeps `out` within maxBytes: with 1500 allowed, the first read takes up to 1024
    // bytes and, if that was filled, the next at most 476.
    const ssize_t n = recv(fd_, buf, std::min(sizeof buf, maxBytes - out.size()), 0);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      error = Errno("recv", errno);
      return false;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  error = "read: answer longer than " + std::to_string(maxBytes) + " bytes";
  return false;
}

bool TcpConnection::Send(const std::string& data, std::string& error) {
  size_t sent = 0;
  while (sent < data.size()) {
    // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and by default end the
    // process. send may take only part of the data, so `sent` marks where to go on.
    const ssize_t n = send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // The send buffer is full: wait up to a second for room, then try again.
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, 1000);
        continue;
      }
      error = Errno("send", errno);
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  return true;
}

void TcpConnection::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}
