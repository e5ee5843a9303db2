/*
 * Turns form bodies into checked cloud requests and derives the codes, digests and user keys the
 * service works with. ParseUrlEncoded or ParseMultipart first splits the body into names and
 * values; ReadCloudRequest then accepts the set as a whole or gives one reason for refusing it.
 * Malformed input comes back as nullopt or a problem text, while a failing random generator
 * throws. The functions share no mutable state.
 */
#include "cloud_form.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cctype>
#include <stdexcept>

namespace backup {

// Splits at '&' and then at the first '=', and decodes each side afterwards, so an escaped %26 or
// %3D stays data. For example "a=1&&b=%41+x" gives a="1" and b="A x": the empty pair is skipped
// and does not count towards maxFields. A name without '=' gets an empty value.
std::optional<FormFields> ParseUrlEncoded(std::string_view body, size_t maxFields) {
  FormFields out;
  auto decode = [](std::string_view s, std::string& to) {
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '+') {
        to += ' ';
      } else if (s[i] == '%') {
        // Both digits must lie inside the string: "%4" has size 2, so 0 + 2 >= 2 refuses it, while
        // "%41" passes.
        if (i + 2 >= s.size()) return false;
        int v = 0;
        for (int k = 1; k <= 2; ++k) {
          const char c = s[i + k];
          v <<= 4;
          if (c >= '0' && c <= '9')
            v |= c - '0';
          else if (c >= 'a' && c <= 'f')
            v |= c - 'a' + 10;
          else if (c >= 'A' && c <= 'F')
            v |= c - 'A' + 10;
          else
            return false;
        }
        to += char(v);
        i += 2;
      } else {
        to += s[i];
      }
    }
    return true;
  };
  size_t start = 0;
  while (!body.empty() && start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view pair = body.substr(start, end - start);
    if (!pair.empty()) {
      if (out.size() >= maxFields) return std::nullopt;
      const size_t eq = pair.find('=');
      std::string name, value;
      if (!decode(pair.substr(0, eq), name)) return std::nullopt;
      if (eq != std::string_view::npos && !decode(pair.substr(eq + 1), value)) return std::nullopt;
      out.emplace_back(std::move(name), std::move(value));
    }
    // At the last pair end is body.size(), so start becomes one past it and the loop ends.
    start = end + 1;
  }
  return out;
}

bool IsSafeFileName(std::string_view name) {
  // Refusing a leading dot rules out "." and ".." as well as hidden names.
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (char c : name) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

ParsedRequest ReadCloudRequest(const FormFields& fields, const std::optional<std::string>& fileData) {
  ParsedRequest out;
  CloudRequest r;
  int ops = 0;
  bool haveKey = false, haveUser = false, haveTime = false;
  std::string timestamp;
  for (const auto& field : fields) {
    const std::string& name = field.first;
    const std::string& value = field.second;
    // A field given twice is refused rather than guessed at.
    auto once = [&](bool& seen) {
      // Only records the problem; the check at the end of the loop body returns it before another
      // field is read.
      if (seen) out.problem = "the field " + name + " is repeated";
      seen = true;
    };
    if (name == "apiKey") {
      once(haveKey);
      r.apiKey = value;
    } else if (name == "user") {
      once(haveUser);
      r.user = value;
    } else if (name == "timestamp") {
      once(haveTime);
      timestamp = value;
    } else if (name == "putFile" || name == "getFile" || name == "deleteFile") {
      ++ops;
      r.op = name == "putFile"   ? CloudRequest::Op::Put
             : name == "getFile" ? CloudRequest::Op::Get
                                 : CloudRequest::Op::Delete;
      r.fileName = value;
    } else {
      out.problem = "unknown field";
    }
    if (!out.problem.empty()) return out;
  }
  if (!haveKey) return {std::nullopt, "apiKey is missing"};
  // The count also catches a repeated operation: two putFile fields make ops 2, just as putFile
  // with getFile does.
  if (ops != 1) return {std::nullopt, "exactly one of putFile, getFile and deleteFile is needed"};
  if (!IsSafeFileName(r.fileName)) return {std::nullopt, "the file name is not allowed"};
  if (!haveUser || r.user.empty() || r.user.size() > 128) return {std::nullopt, "the user is missing or too long"};
  if (haveTime) {
    // Eighteen digits reach at most 999999999999999999, which fits in 64 bits, so after the digit
    // check stoll can neither overflow nor throw.
    if (timestamp.empty() || timestamp.size() > 18) return {std::nullopt, "the timestamp is not a number"};
    for (char c : timestamp)
      if (c < '0' || c > '9') return {std::nullopt, "the timestamp is not a number"};
    r.fileTime = std::stoll(timestamp);
  }
  if (r.op == CloudRequest::Op::Put) {
    if (!haveTime) return {std::nullopt, "the timestamp is missing"};
    if (!fileData) return {std::nullopt, "the file part is missing"};
    r.data = *fileData;
  } else if (fileData) {
    return {std::nullopt, "a file part is only taken with putFile"};
  }
  out.request = std::move(r);
  return out;
}

std::string UserFieldOfCode(const std::string& code) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(code.data()), code.size(), digest);
  // The length is passed explicitly because a digest may contain zero bytes. Replacement loses
  // information, so two codes can in principle share a user field; AddCode therefore has to check
  // the user key as well as the code.
  return utf8::DecodeUtf8Lossy(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : digest) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

bool KeysEqual(std::string_view a, std::string_view b) {
  // Digests first, so neither the length nor the content of the expected key shows in the timing.
  unsigned char da[SHA256_DIGEST_LENGTH], db[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(a.data()), a.size(), da);
  SHA256(reinterpret_cast<const unsigned char*>(b.data()), b.size(), db);
  return CRYPTO_memcmp(da, db, sizeof da) == 0;
}

std::string NewTransferCode() {
  constexpr size_t kLength = 13;
  const size_t n = kCodeAlphabet.size();
  // With 31 letters, 256 % 31 is 8 and limit is 248, so each letter owns exactly 8 byte values.
  // Bytes 248 to 255 are dropped; keeping them would favour the first 8 letters.
  const unsigned limit = 256 - 256 % n;  // rejection keeps every letter equally likely
  std::string code;
  while (code.size() < kLength) {
    unsigned char buf[32];
    if (RAND_bytes(buf, sizeof buf) != 1) throw std::runtime_error("the random generator failed");
    for (unsigned char b : buf)
      if (b < limit && code.size() < kLength) code += kCodeAlphabet[b % n];
  }
  return code;
}

}  // namespace backup

namespace backup {
namespace {
// The value of parameter `name` in a header value such as `form-data; name="x"; filename="y"`.
std::optional<std::string> Parameter(std::string_view header, std::string_view name) {
  // Each round reads one key and its value, then looks for the next ';' from the end of that
  // value. A ';' inside quotes, as in name="a;b", therefore starts no new parameter. Keys are
  // lower-cased, so `name` must be passed in lower case.
  size_t i = header.find(';');
  while (i != std::string_view::npos) {
    ++i;
    while (i < header.size() && (header[i] == ' ' || header[i] == '\t')) ++i;
    const size_t eq = header.find('=', i);
    if (eq == std::string_view::npos) return std::nullopt;
    std::string key(header.substr(i, eq - i));
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string value;
    size_t j = eq + 1;
    if (j < header.size() && header[j] == '"') {
      for (++j; j < header.size() && header[j] != '"'; ++j) {
        // A backslash makes the next character literal, so an escaped quote does not end the
        // value.
        if (header[j] == '\\' && j + 1 < header.size()) ++j;
        value += header[j];
      }
      if (j >= header.size()) return std::nullopt;  // unterminated quote
      ++j;
    } else {
      while (j < header.size() && header[j] != ';' && header[j] != ' ') value += header[j++];
    }
    if (key == name) return value;
    i = header.find(';', j);
  }
  return std::nullopt;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}
}  // namespace

std::optional<std::vector<FormPart>> ParseMultipart(std::string_view contentType, std::string_view body,
                                                    size_t maxParts) {
  if (!StartsWithNoCase(contentType, "multipart/form-data")) return std::nullopt;
  const auto boundary = Parameter(contentType, "boundary");
  if (!boundary || boundary->empty() || boundary->size() > 70) return std::nullopt;
  // Later delimiters include the line break before them, which keeps that break out of the part's
  // content. The first one opens the body and has none.
  const std::string open = "--" + *boundary, next = "\r\n--" + *boundary;
  if (body.substr(0, open.size()) != open) return std::nullopt;
  std::vector<FormPart> parts;
  size_t at = open.size();
  // At the top of each round `at` stands just past a delimiter: "--" there ends the form, a line
  // break starts another part, and anything else is malformed.
  for (;;) {
    if (body.substr(at, 2) == "--") return parts;  // the closing delimiter; an epilogue is ignored
    if (body.substr(at, 2) != "\r\n" || parts.size() >= maxParts) return std::nullopt;
    at += 2;
    const size_t headEnd = body.find("\r\n\r\n", at);
    if (headEnd == std::string_view::npos) return std::nullopt;
    const size_t end = body.find(next, headEnd + 4);
    if (end == std::string_view::npos) return std::nullopt;
    FormPart part;
    bool named = false;
    std::string_view head = body.substr(at, headEnd - at);
    while (!head.empty()) {
      const size_t lineEnd = head.find("\r\n");
      const std::string_view line = head.substr(0, lineEnd);
      head = lineEnd == std::string_view::npos ? std::string_view{} : head.substr(lineEnd + 2);
      if (!StartsWithNoCase(line, "content-disposition:")) continue;
      // 20 is the length of "content-disposition:". Other part headers are skipped, and a second
      // disposition line in the same part is refused.
      std::string_view value = line.substr(20);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      if (!StartsWithNoCase(value, "form-data")) return std::nullopt;
      const auto name = Parameter(value, "name");
      if (!name || named) return std::nullopt;
      named = true;
      part.name = *name;
      part.fileName = Parameter(value, "filename");
    }
    if (!named) return std::nullopt;
    // Content starts after the four bytes of the blank line: with headEnd at 60 and end at 70 it
    // is the 6 bytes from 64.
    part.content = std::string(body.substr(headEnd + 4, end - headEnd - 4));
    parts.push_back(std::move(part));
    at = end + next.size();
  }
}

}  // namespace backup
