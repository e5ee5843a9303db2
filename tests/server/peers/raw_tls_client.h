#pragma once
// RawTlsClient: a TLS connection to a loopback port that sends exactly the bytes a test writes (pipelined
// requests, a request cut short, a byte at a time) and reads answers as they come, with bounded waits.
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

class RawTlsClient {
 public:
  // Connects and shakes hands, trusting `caFile`; ok() tells. `handshake` false: a plain TCP connection
  // that never says a word.
  RawTlsClient(int port, const std::string& caFile, bool handshake = true);
  ~RawTlsClient();
  RawTlsClient(const RawTlsClient&) = delete;
  RawTlsClient& operator=(const RawTlsClient&) = delete;
  bool ok() const { return ok_; }
  bool Send(const std::string& bytes);
  // Ends the sending side of the connection (a TCP half-close, without a TLS close_notify).
  void EndWrites();
  // Reads until `count` whole answers (head and Content-Length body) have arrived, the peer closes or
  // `seconds` pass; returns what arrived. `count` 0: until anything arrives (a 100 Continue).
  std::string ReadAnswers(int count, double seconds = 5);
  // True when the server closes the connection within `seconds` (a read sees the end).
  bool ClosedWithin(double seconds);
  // The SHA-256 of the certificate the server showed, in hex.
  std::string PeerCertificateDigest() const;

 private:
  int fd_ = -1;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  bool ok_ = false;
};

// Whole answers in `bytes` ("HTTP/1.1 ..." with their Content-Length bodies).
int CountAnswers(const std::string& bytes);
