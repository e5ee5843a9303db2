// A cloud script's answer from any server: the outcome's text is fit to show and to log (no markup, no
// control characters, about 200 characters at most) and an answer that is not a success is a failure.
// Bytes: [0] which request, [1..2] the status, then the body.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cloud/cloud_wire.h"
#include "platform/net/http_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const auto request = static_cast<cloud_wire::Request>(data[0] % 3);
  HttpResponse response;
  response.status = (long{data[1]} << 8) | data[2];
  response.transportFailed = data[0] >= 0x80;
  (response.transportFailed ? response.transportError : response.body)
      .assign(reinterpret_cast<const char*>(data + 3), size - 3);
  const cloud_wire::Outcome o = cloud_wire::Decide(request, response, "PondrelData.svk");
  for (const char c : o.error)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '<' || c == '>') abort();
  if (o.error.size() > 64 + 4 * 200) abort();
  if ((response.transportFailed || response.status >= 400) && !o.failed()) abort();
  return 0;
}
