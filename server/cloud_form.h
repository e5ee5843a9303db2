#pragma once
// The cloud script's requests as the server reads them: pure functions on byte strings, so tests and fuzz
// targets call them on a buffer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/utf8.h"

namespace backup {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded; nullopt for a malformed escape or more than `maxFields` fields.
std::optional<FormFields> ParseUrlEncoded(std::string_view body, size_t maxFields = 16);

struct FormPart {
  std::string name;
  std::optional<std::string> fileName;  // set for a file part (a filename parameter, even empty)
  std::string content;
};
// multipart/form-data (RFC 7578) with the boundary named in `contentType`; nullopt when the type has no
// boundary, the body is malformed or it has more than `maxParts` parts.
std::optional<std::vector<FormPart>> ParseMultipart(std::string_view contentType, std::string_view body,
                                                    size_t maxParts = 16);

struct CloudRequest {
  enum class Op { Put, Get, Delete } op = Op::Get;
  std::string apiKey;
  std::string fileName;
  std::string user;  // the client's user field, as sent
  int64_t fileTime = 0;
  std::string data;  // Put only
};

// The request a form stands for, or the reason it is refused ("fileName", "user", ...). Exactly one of
// putFile, getFile and deleteFile; a put carries a timestamp and the file part.
struct ParsedRequest {
  std::optional<CloudRequest> request;
  std::string problem;
};
ParsedRequest ReadCloudRequest(const FormFields& fields, const std::optional<std::string>& fileData);

// File names are stored as data, never used as paths; still only a plain, short set is taken.
bool IsSafeFileName(std::string_view name);

// The user field's rule, the same as the client's: SHA-1 of the code decoded as UTF-8 with replacement.
std::string UserFieldOfCode(const std::string& code);
using utf8::DecodeUtf8Lossy;
// Lower-case hexadecimal SHA-256, the form in which codes and users are kept.
std::string Sha256Hex(std::string_view bytes);
// Equal keys, compared in time independent of where they differ.
bool KeysEqual(std::string_view a, std::string_view b);
// A new code from the system's cryptographic generator: 13 characters of a 31-letter alphabet without
// look-alikes (0/O, 1/I/L), over 64 bits.
std::string NewTransferCode();
inline constexpr std::string_view kCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";

}  // namespace backup
