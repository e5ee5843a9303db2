/*
 * Opens a blocking loopback connection, with or without TLS, and reads from it under deadlines. A
 * null ssl_ marks the plain mode, and the send and read methods branch on it. ReadAnswers collects
 * bytes and asks CountAnswers after each read whether enough whole answers are in; ClosedWithin
 * throws away what it reads and looks only for the end.
 */
#include "server/peers/raw_tls_client.h"

#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

RawTlsClient::RawTlsClient(int port, const std::string& caFile, bool handshake) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval tv{10, 0};
  setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
  if (!handshake) {
    ok_ = true;
    return;
  }
  ctx_ = SSL_CTX_new(TLS_client_method());
  SSL_CTX_load_verify_locations(ctx_, caFile.c_str(), nullptr);
  // Set before SSL_new, because the connection takes its verification settings from the context at
  // that point.
  SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
  ssl_ = SSL_new(ctx_);
  SSL_set_fd(ssl_, fd_);
  SSL_set1_host(ssl_, "127.0.0.1");
  ok_ = SSL_connect(ssl_) == 1;
}

RawTlsClient::~RawTlsClient() {
  if (ssl_) SSL_free(ssl_);
  if (ctx_) SSL_CTX_free(ctx_);
  if (fd_ >= 0) ::close(fd_);
}

bool RawTlsClient::Send(const std::string& bytes) {
  // MSG_NOSIGNAL makes a send to a closed peer return an error instead of killing the test with
  // SIGPIPE.
  if (!ssl_) return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
  return SSL_write(ssl_, bytes.data(), int(bytes.size())) == int(bytes.size());
}

void RawTlsClient::EndWrites() {
  ::shutdown(fd_, SHUT_WR);
}

// Walks from answer to answer. For "HTTP/1.1 200 OK", "Content-Length: 5" and the body "hello",
// the blank line is found at 34 and the next answer starts at 34 + 4 + 5 = 43; with only 41 bytes
// present the count stays 0.
int CountAnswers(const std::string& bytes) {
  int count = 0;
  size_t at = 0;
  for (;;) {
    const size_t head = bytes.find("\r\n\r\n", at);
    if (bytes.compare(at, 5, "HTTP/") != 0 || head == std::string::npos) return count;
    const size_t cl = bytes.find("Content-Length: ", at);
    // A Content-Length found beyond this head belongs to later bytes, so this answer has no body,
    // as with a 100 Continue followed by a 200.
    const size_t length = cl == std::string::npos || cl > head ? 0 : std::strtoul(bytes.c_str() + cl + 16, nullptr, 10);
    if (bytes.size() < head + 4 + length) return count;
    if (bytes.compare(at, 12, "HTTP/1.1 100") != 0) ++count;  // a 100 Continue is not an answer of its own
    at = head + 4 + length;
  }
}

std::string RawTlsClient::ReadAnswers(int count, double seconds) {
  std::string in;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  char buf[16384];
  while ((count == 0 ? in.empty() : CountAnswers(in) < count) && std::chrono::steady_clock::now() < end) {
    // Bytes that OpenSSL has already decrypted no longer make the socket readable, so polling for
    // them would wait in vain.
    if (!ssl_ || SSL_pending(ssl_) == 0) {
      pollfd p{fd_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      // At least 1 ms, since a negative timeout would make poll wait without end.
      if (::poll(&p, 1, int(std::max<int64_t>(1, left.count()))) <= 0) continue;
    }
    const int n = ssl_ ? SSL_read(ssl_, buf, sizeof buf) : int(::recv(fd_, buf, sizeof buf, 0));
    if (n <= 0) break;
    in.append(buf, size_t(n));
  }
  return in;
}

bool RawTlsClient::ClosedWithin(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  char buf[4096];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int n = ssl_ ? SSL_read(ssl_, buf, sizeof buf) : int(::recv(fd_, buf, sizeof buf, 0));
    if (n <= 0) {
      // Here the TLS layer merely has no application data yet, which is not a close.
      if (ssl_ && SSL_get_error(ssl_, n) == SSL_ERROR_WANT_READ) continue;
      return true;
    }
  }
  return false;
}

// Writes the high half of each byte first, so 0xa7 becomes "a7". The certificate comes with a
// reference of its own and has to be freed.
std::string RawTlsClient::PeerCertificateDigest() const {
  if (!ssl_) return "";
  X509* cert = SSL_get1_peer_certificate(ssl_);
  if (!cert) return "";
  unsigned char md[32];
  unsigned int n = 0;
  X509_digest(cert, EVP_sha256(), md, &n);
  X509_free(cert);
  std::string hex;
  static const char* digits = "0123456789abcdef";
  for (unsigned i = 0; i < n; ++i) hex += digits[md[i] >> 4], hex += digits[md[i] & 15];
  return hex;
}
