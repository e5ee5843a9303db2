#include "tls_context.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace {
std::string OpenSslError(const std::string& what) {
  const unsigned long e = ERR_get_error();
  ERR_clear_error();
  if (e == 0) return what;
  char text[256];
  ERR_error_string_n(e, text, sizeof text);
  return what + " (" + text + ")";
}
}  // namespace

bool TlsContext::Load(const std::string& certFile, const std::string& keyFile, std::string& error) {
  ERR_clear_error();
  std::shared_ptr<SSL_CTX> ctx(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
  if (!ctx) {
    error = OpenSslError("cannot make a TLS context");
    return false;
  }
  SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
  // Idle connections give their buffers back; writes may be partial and resumed from a moved buffer.
  SSL_CTX_set_mode(ctx.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // A peer that ends its side without close_notify may still read the answers to what it sent.
  SSL_CTX_set_options(ctx.get(),
                      SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_IGNORE_UNEXPECTED_EOF);
  if (SSL_CTX_use_certificate_chain_file(ctx.get(), certFile.c_str()) != 1) {
    error = OpenSslError("cannot load the TLS certificate " + certFile);
    return false;
  }
  if (SSL_CTX_use_PrivateKey_file(ctx.get(), keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
    error = OpenSslError("cannot load the TLS key " + keyFile);
    return false;
  }
  if (SSL_CTX_check_private_key(ctx.get()) != 1) {
    error = OpenSslError("the TLS key " + keyFile + " does not match the certificate " + certFile);
    return false;
  }
  std::lock_guard lock(mutex_);
  ctx_ = std::move(ctx);
  return true;
}

std::shared_ptr<SSL_CTX> TlsContext::current() {
  std::lock_guard lock(mutex_);
  return ctx_;
}
