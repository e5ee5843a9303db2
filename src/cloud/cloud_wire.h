#pragma once
// The cloud script's wire format as pure functions on byte strings: form bodies, the user field, the
// timestamp, and the outcome of an answer. No network and no scene here, so tests and fuzz targets call
// them on a buffer.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/utf8.h"

struct HttpResponse;

namespace cloud_wire {

using Fields = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded: letters, digits and "*-._" as they are, space as "+", every other byte
// as %XX.
std::string UrlEncodeForm(const Fields& fields);

// multipart/form-data (RFC 7578): the fields in order, then one file part. `boundary` must not occur in any
// value or in the file's bytes (MakeBoundary ensures it).
std::string MultipartForm(const Fields& fields, const std::string& boundary, const std::string& fileField,
                          const std::string& fileName, const std::string& partContentType, std::string_view fileBytes);
std::string MakeBoundary(const Fields& fields, std::string_view fileBytes);

using utf8::DecodeUtf8Lossy;
// The per-code user field: empty for an empty user, else SHA-1(user + pass) decoded as above.
std::string UserField(const std::string& user, const std::string& pass);
// Seconds since 1970 rounded to the nearest whole second, a half to even, in decimal.
std::string Timestamp(double unixSeconds);

// A transfer code as a server may hand it out: 7 to 64 printable ASCII characters, no space, no "<" or ">".
bool IsPlausibleTransferCode(std::string_view code);
// A server's text made fit to show and to log: markup and control characters removed, white space folded,
// invalid UTF-8 replaced, cut to about 200 characters.
std::string CleanServerText(std::string_view text);

enum class Request { Upload, Download, Delete };
struct Outcome {
  int64_t errorCode = 0;
  std::string error;
  bool failed() const { return !error.empty() || errorCode > 0; }
};
// The outcome of a cloud script answer. A download's success leaves the body for the caller to check and store.
Outcome Decide(Request request, const HttpResponse& response, const std::string& fileName);

}  // namespace cloud_wire
