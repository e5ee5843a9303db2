/*
 * Carries one accepted socket through TLS: handshake, reads into `in`, writes from out_ and the
 * closing notice. Each step goes as far as it can, and Result translates the TLS outcome into what
 * the caller must wait for. The object owns the descriptor and closes it after freeing the TLS
 * state.
 */
#include "connection.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <unistd.h>

Connection::Connection(int fd_, SSL_CTX* ctx, uint64_t id_, std::string address_, std::string client_,
                       http::Limits limits)
    : fd(fd_), id(id_), address(std::move(address_)), client(std::move(client_)), parser(limits) {
  ssl_ = SSL_new(ctx);
  if (ssl_ && SSL_set_fd(ssl_, fd) != 1) {
    SSL_free(ssl_);
    ssl_ = nullptr;
  }
  if (ssl_) SSL_set_accept_state(ssl_);
}

Connection::~Connection() {
  if (ssl_) SSL_free(ssl_);
  ::close(fd);
}

Connection::Io Connection::Result(int ret) {
  switch (SSL_get_error(ssl_, ret)) {
    case SSL_ERROR_WANT_READ: return Io::WantRead;
    case SSL_ERROR_WANT_WRITE: return Io::WantWrite;
    default:
      ERR_clear_error();  // the error queue is per thread: leave nothing for the next connection
      return Io::Closed;
  }
}

Connection::Io Connection::Handshake() {
  const int r = SSL_do_handshake(ssl_);
  return r == 1 ? Io::Done : Result(r);
}

Connection::Io Connection::Read(size_t maxBytes) {
  char buf[16 * 1024];
  size_t got = 0;
  while (got < maxBytes) {
    const int n = SSL_read(ssl_, buf, int(std::min(sizeof buf, maxBytes - got)));
    if (n <= 0) {
      const Io io = Result(n);
      // Running out of input is the normal end of a read, so it counts as Done, even with nothing
      // new in `in`.
      return io == Io::WantRead ? Io::Done : io;
    }
    in.append(buf, size_t(n));
    got += size_t(n);
  }
  return Io::Done;
}

void Connection::Queue(std::string bytes) {
  // Once everything is sent the buffer is replaced; otherwise new bytes go behind the unsent ones,
  // keeping responses in order.
  if (written_ == out_.size()) {
    out_ = std::move(bytes);
    written_ = 0;
  } else {
    out_ += bytes;
  }
}

Connection::Io Connection::Write() {
  while (written_ < out_.size()) {
    const int n = SSL_write(ssl_, out_.data() + written_, int(std::min<size_t>(out_.size() - written_, 1 << 20)));
    if (n <= 0) return Result(n);
    written_ += size_t(n);
  }
  out_.clear();
  out_.shrink_to_fit();
  written_ = 0;
  return Io::Done;
}

void Connection::Shutdown() {
  // A closing notice is only valid after the handshake has finished.
  if (ssl_ && SSL_is_init_finished(ssl_)) SSL_shutdown(ssl_);
  ERR_clear_error();
}
