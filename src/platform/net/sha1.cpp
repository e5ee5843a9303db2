/*
 * Hashes the whole view in one OpenSSL call and returns the digest by value.
 */
#include "platform/net/sha1.h"

#include <openssl/sha.h>

std::array<uint8_t, 20> Sha1(std::string_view bytes) {
  std::array<uint8_t, 20> digest{};
  SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
  return digest;
}
