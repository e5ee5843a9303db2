/*
 * Turns UTF-8 text into two parallel arrays, code points and style indices, plus a table of
 * distinct styles. ParseRichText decodes the whole string first, then walks it once: a recognised
 * tag changes the open-tag state and is dropped, and everything else is copied with the index of
 * the current style. Open colours and sizes are stacks, while bold and mono are depth counters.
 * The UTF-8 helpers keep no state and can be used alone.
 */
#include "platform/ui/rich_text.h"

#include <algorithm>
#include <charconv>

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the sequence length: 0xE3 starts three bytes. A stray
    // continuation byte such as 0x81 matches no pattern and gets 0, which marks it malformed.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    // Each continuation byte adds six bits: 0xE3 0x81 0x82 goes 0x3, 0xC1, 0x3042.
    for (int k = 1; ok && k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
               (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) {
      ok = false;
    }
    // Only one byte is skipped after a failure, so a good character right behind a bad lead byte
    // survives: 0xC3 followed by 'A' gives U+FFFD, then 'A'.
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

// Testing the ranges from the smallest up gives the shortest form, the only one DecodeUtf8
// accepts: U+00E9 becomes 0xC3 0xA9. The range of `cp` is not checked here.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) AppendUtf8(out, cp);
  return out;
}

// Drops continuation bytes from the end until a byte of another kind has gone too. An empty string
// stays empty.
void PopLastCodePoint(std::string& s) {
  while (!s.empty()) {
    const auto c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;  // reached the lead byte
  }
}

namespace {
int HexDigit(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

bool ParseColor(std::u32string_view v, Color& out) {
  if ((v.size() != 7 && v.size() != 9) || v[0] != '#') return false;
  // Alpha starts opaque and is overwritten only by the nine-character form.
  unsigned value[4] = {0, 0, 0, 255};
  // `k` steps over digit pairs behind the '#': "#ff8000" gives 255, 128, 0.
  for (size_t k = 0; k + 1 < v.size(); k += 2) {
    const int hi = HexDigit(v[k + 1]), lo = HexDigit(v[k + 2]);
    if (hi < 0 || lo < 0) return false;
    value[k / 2] = static_cast<unsigned>(hi * 16 + lo);
  }
  out = {value[0] / 255.f, value[1] / 255.f, value[2] / 255.f, value[3] / 255.f};
  return true;
}

bool ParseSize(std::u32string_view v, float& out) {
  std::string ascii;
  for (char32_t c : v) {
    // Rejected before the narrowing below, which could otherwise turn a wide character into an
    // ASCII digit.
    if (c > 0x7F) return false;
    ascii.push_back(static_cast<char>(c));
  }
  float f = 0;
  auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), f);
  // The whole value must be consumed, so "12px" fails. Zero is refused because a size of 0 in
  // RichStyle means the text's own size.
  if (ec != std::errc() || end != ascii.data() + ascii.size() || f <= 0 || f > 1000) return false;
  out = f;
  return true;
}

bool StartsWith(std::u32string_view s, std::u32string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}
}  // namespace

void ParseRichText(std::string_view utf8, bool markup, RichText& out) {
  out.chars.clear();
  out.styleOf.clear();
  out.styles.assign(1, RichStyle{});
  const std::u32string in = DecodeUtf8(utf8);
  out.chars.reserve(in.size());
  out.styleOf.reserve(in.size());
  std::vector<Color> colors;
  std::vector<float> sizes;
  int bold = 0, mono = 0;
  uint16_t current = 0;
  // Rebuilds the current style from the open tags and reuses an equal entry if there is one: in
  // "<b>x</b>y" the 'y' returns to index 0.
  auto restyle = [&] {
    RichStyle s;
    s.hasColor = !colors.empty();
    if (s.hasColor) s.color = colors.back();
    s.size = sizes.empty() ? 0 : sizes.back();
    s.bold = bold > 0;
    s.mono = mono > 0;
    auto it = std::find(out.styles.begin(), out.styles.end(), s);
    if (it == out.styles.end()) {
      out.styles.push_back(s);
      // push_back may have moved the array, so the iterator is taken afresh.
      it = out.styles.end() - 1;
    }
    current = static_cast<uint16_t>(it - out.styles.begin());
  };
  for (size_t i = 0; i < in.size(); ++i) {
    if (markup && in[i] == U'<') {
      // The search also stops at another '<', so in "a < <b>" the first bracket stays text and the
      // second still opens a tag.
      const size_t close = in.find_first_of(U">\n<", i + 1);
      if (close != std::u32string::npos && in[close] == U'>') {
        const std::u32string_view tag(in.data() + i + 1, close - i - 1);
        bool handled = true;
        Color c;
        float size = 0;
        if (tag == U"b") {
          ++bold;
        } else if (tag == U"/b" && bold > 0) {
          --bold;
        } else if (tag == U"mono") {
          ++mono;
        } else if (tag == U"/mono" && mono > 0) {
          --mono;
        } else if (StartsWith(tag, U"color=") && ParseColor(tag.substr(6), c)) {
          colors.push_back(c);
        } else if (tag == U"/color" && !colors.empty()) {
          colors.pop_back();
        } else if (StartsWith(tag, U"size=") && ParseSize(tag.substr(5), size)) {
          sizes.push_back(size);
        } else if (tag == U"/size" && !sizes.empty()) {
          sizes.pop_back();
        } else {
          handled = false;
        }
        if (handled) {
          restyle();
          // The loop's own increment then steps past the '>'.
          i = close;
          continue;
        }
      }
    }
    out.chars.push_back(in[i]);
    out.styleOf.push_back(current);
  }
}

RichText ParseRichText(std::string_view utf8, bool markup) {
  RichText r;
  ParseRichText(utf8, markup, r);
  return r;
}
