#pragma once
// UTF-8 helpers shared by the game and the backup server (header only, no dependencies): the backup's user
// field is found by the same decoding on both sides, so there must be exactly one.
#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// Bytes decoded as UTF-8, every maximal invalid subsequence becoming one U+FFFD.
inline std::string DecodeUtf8Lossy(std::string_view s) {
  static const char* kReplacement = "\xEF\xBF\xBD";
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += char(c);
      ++i;
      continue;
    }
    int need = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
      need = 1;
    else if (c == 0xE0)
      need = 2, lo = 0xA0;
    else if (c >= 0xE1 && c <= 0xEC)
      need = 2;
    else if (c == 0xED)
      need = 2, hi = 0x9F;
    else if (c >= 0xEE && c <= 0xEF)
      need = 2;
    else if (c == 0xF0)
      need = 3, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3)
      need = 3;
    else if (c == 0xF4)
      need = 3, hi = 0x8F;
    if (need == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    size_t j = i + 1;
    for (int k = 0; k < need; ++k, ++j) {
      if (j >= s.size()) break;
      const auto d = static_cast<unsigned char>(s[j]);
      if (d < lo || d > hi) break;
      lo = 0x80, hi = 0xBF;
    }
    if (j - i == size_t(need) + 1)
      out.append(s.substr(i, j - i));
    else
      out += kReplacement;  // the maximal subpart that was valid so far
    i = j;
  }
  return out;
}

// Length in UTF-16 code units of a UTF-8 text (four-byte sequences count two), as length rules are written.
inline size_t Utf16Length(std::string_view s) {
  size_t n = 0;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

}  // namespace utf8
