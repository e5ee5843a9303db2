// A request body sent to the backup server: it parses into at most the allowed number of fields or is
// refused, and a request it stands for names only a safe file. Bytes: the body, then after the first NUL
// (when there is one) the file part.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "cloud_form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t nul = all.find('\0');
  const std::string_view body = all.substr(0, nul);
  std::optional<std::string> file;
  if (nul != std::string_view::npos) file = std::string(all.substr(nul + 1));
  const auto fields = backup::ParseUrlEncoded(body);
  if (!fields) return 0;
  if (fields->size() > 16) abort();
  const backup::ParsedRequest parsed = backup::ReadCloudRequest(*fields, file);
  if (parsed.request && !backup::IsSafeFileName(parsed.request->fileName)) abort();
  if (!parsed.request && parsed.problem.empty()) abort();
  return 0;
}
