/*
 * Builds the form bodies sent to the server and judges its answers, keeping no state between
 * calls. MakeBoundary must run before MultipartForm, which writes the boundary it is given without
 * looking for it in the content. On the way back Decide maps a response to an error text and code,
 * passing server text through CleanServerText to shorten it and strip its markup.
 */
#include "cloud/cloud_wire.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/engine/random.h"
#include "platform/net/http_client.h"
#include "platform/net/sha1.h"

namespace cloud_wire {

std::string UrlEncodeForm(const Fields& fields) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    for (const std::string* part : {&name, &value}) {
      for (unsigned char c : *part) {
        // isalnum depends on the locale, so the second test sends bytes from 0x80 up to the
        // percent branch: é, bytes C3 A9, becomes %C3%A9.
        if (std::isalnum(c) && c < 0x80)
          out += char(c);
        else if (c == '*' || c == '-' || c == '.' || c == '_')
          out += char(c);
        else if (c == ' ')
          out += '+';
        else {
          out += '%';
          out += hex[c >> 4];
          out += hex[c & 15];
        }
      }
      if (part == &name) out += '=';
    }
  }
  return out;
}

std::string MultipartForm(const Fields& fields, const std::string& boundary, const std::string& fileField,
                          const std::string& fileName, const std::string& partContentType, std::string_view fileBytes) {
  std::string out;
  for (const auto& [name, value] : fields) {
    out += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
    out += value;
    out += "\r\n";
  }
  out += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + fileField + "\"; filename=\"" + fileName +
         "\"\r\nContent-Type: " + partContentType + "\r\n\r\n";
  out.append(fileBytes);
  // The line break before the closing boundary belongs to the delimiter, not to the file's bytes.
  out += "\r\n--" + boundary + "--\r\n";
  return out;
}

std::string MakeBoundary(const Fields& fields, std::string_view fileBytes) {
  for (;;) {
    char b[40];
    std::snprintf(b, sizeof b, "----PondrelForm%08x%08x", unsigned(Random::Range(0, 0x7fffffff)),
                  unsigned(Random::Range(0, 0x7fffffff)));
    const std::string boundary = b;
    // A boundary found inside the file or a value would end that part early, so a clash draws a
    // new one.
    bool clash = fileBytes.find(boundary) != std::string_view::npos;
    for (const auto& f : fields) clash = clash || f.second.find(boundary) != std::string::npos;
    if (!clash) return boundary;
  }
}

std::string UserField(const std::string& user, const std::string& pass) {
  if (user.empty()) return "";
  const auto digest = Sha1(user + pass);
  return DecodeUtf8Lossy(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::string Timestamp(double unixSeconds) {
  char s[32];
  std::snprintf(s, sizeof s, "%.0f", std::nearbyint(unixSeconds));  // the default rounding: half to even
  return s;
}

bool IsPlausibleTransferCode(std::string_view code) {
  // Seven is the least that leaves a password character after the six-unit id that
  // CloudSaveManager splits off. The loop admits only ASCII, so bytes and characters agree.
  if (code.size() < 7 || code.size() > 64) return false;
  for (char c : code)
    if (c <= ' ' || c > '~' || c == '<' || c == '>') return false;
  return true;
}

std::string CleanServerText(std::string_view text) {
  constexpr size_t kMaxChars = 200;
  const std::string decoded = DecodeUtf8Lossy(text);
  std::string out;
  size_t chars = 0;
  // A gap is only remembered in space and written before the next visible character, so runs
  // shrink to one space and none leads or trails: "Not" and "found" parted by a tag and two spaces
  // come out as "Not found".
  bool inTag = false, space = false;
  for (size_t i = 0; i < decoded.size(); ++i) {
    const auto c = static_cast<unsigned char>(decoded[i]);
    if (c == '<') {
      inTag = true;
      continue;
    }
    if (inTag) {
      if (c == '>') inTag = false, space = true;
      continue;
    }
    if (c == '>') continue;
    if (c < 0x20 || c == 0x7F || c == ' ') {
      space = true;
      continue;
    }
    if (space && !out.empty()) {
      if (chars >= kMaxChars) break;
      out += ' ';
      ++chars;
    }
    space = false;
    if (chars >= kMaxChars) break;
    out += char(c);
    // A character is counted once, at its lead byte.
    if ((c & 0xC0) != 0x80) ++chars;
    // Keep a multi-byte character whole.
    while (i + 1 < decoded.size() && (static_cast<unsigned char>(decoded[i + 1]) & 0xC0) == 0x80) out += decoded[++i];
  }
  if (chars >= kMaxChars) out += "...";
  return out;
}

// The order matters: a transport failure is settled before the status is looked at, and statuses
// from 400 up come before the body rules. A download answered 206 fails with code 206, an empty
// 200 with code 3; an answer that meets no branch returns the default Outcome.
Outcome Decide(Request request, const HttpResponse& response, const std::string& fileName) {
  Outcome o;
  if (response.transportFailed) {
    o.errorCode = 1;
    o.error = "Error: " + CleanServerText(response.transportError);
  } else if (response.status >= 400) {
    o.errorCode = response.status;
    o.error = response.body.empty() ? "Server returned " + std::to_string(response.status) + " error with no message"
                                    : CleanServerText(response.body);
    // A body of nothing but tags cleans to an empty text, which would leave the failure without a
    // message.
    if (o.error.empty()) o.error = "Server returned " + std::to_string(response.status) + " error";
  } else if (request == Request::Download && response.status != 200) {
    // Only a plain answer carries the file: a redirect's or a partial answer's body is not the backup.
    o.errorCode = response.status;
    o.error = "Server returned " + std::to_string(response.status) + " instead of the file";
  } else if (request != Request::Download && !response.body.empty()) {
    // For upload and delete silence means success, so a body is an error even with status 200.
    o.errorCode = 2;
    o.error = "Server error: " + CleanServerText(response.body);
  } else if (request == Request::Download && response.body.empty()) {
    o.errorCode = 3;
    o.error = "File " + fileName + " was not found on the server.";
  }
  return o;
}

}  // namespace cloud_wire
