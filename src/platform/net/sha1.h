#pragma once
// Sha1: the FIPS 180-4 SHA-1 digest of a byte string (OpenSSL). Used where a peer fixes the algorithm; not
// for anything that must resist collisions.
#include <array>
#include <cstdint>
#include <string_view>

std::array<uint8_t, 20> Sha1(std::string_view bytes);
