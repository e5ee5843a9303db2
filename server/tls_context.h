#pragma once
// TlsContext: the server's certificate and key as an OpenSSL context. A reload builds a whole new context
// and swaps it in only when it loads; connections keep the context they began with.
#include <memory>
#include <mutex>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;

class TlsContext {
 public:
  // False with the reason when the files do not load or the key does not match the certificate; the context
  // in use stays then.
  bool Load(const std::string& certFile, const std::string& keyFile, std::string& error);
  std::shared_ptr<SSL_CTX> current();

 private:
  std::mutex mutex_;
  std::shared_ptr<SSL_CTX> ctx_;
};
