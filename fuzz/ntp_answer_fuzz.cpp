// An NTP datagram from anyone on the network. The first 8 bytes are the request's nonce, the rest the
// datagram; it is also tried with its own origin as the nonce, so the checks behind the origin get reached.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "clock/time_protocols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  uint64_t nonce = 0;
  for (int i = 0; i < 8; ++i) nonce = (nonce << 8) | data[i];
  const std::vector<uint8_t> datagram(data + 8, data + size);
  const DateTime earliest = time_protocols::EarliestTrustedTime();
  for (const uint64_t n : {nonce, datagram.size() >= 32 ? uint64_t(0) : nonce}) {
    uint64_t tried = n;
    if (datagram.size() >= 32 && n == 0)
      for (int i = 0; i < 8; ++i) tried = (tried << 8) | datagram[24 + i];
    const auto t = time_protocols::ParseNtpTransmitTime(datagram, tried);
    if (t && (*t < earliest || !time_protocols::EchoesNonce(datagram, tried) || datagram.size() < 48)) abort();
  }
  return 0;
}
