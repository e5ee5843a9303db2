#pragma once
// Rich text: the markup of the game's texts. Tags nest and may span line breaks:
//   <color=#rrggbb> ... </color>   (also #rrggbbaa)
//   <size=N> ... </size>           absolute font size in canvas units
//   <b> ... </b>                   bold
//   <mono> ... </mono>             the code face: monospaced, 0/O and 1/l/I clearly apart (transfer codes)
// Anything else in angle brackets - an unknown tag, a malformed value, a closing tag with nothing open, a
// tag broken by a line break - is shown as written.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

struct RichStyle {
  bool hasColor = false;
  Color color;
  float size = 0;  // 0: the text's own size
  bool bold = false;
  bool mono = false;
  bool operator==(const RichStyle&) const = default;
};

struct RichText {
  std::u32string chars;
  std::vector<uint16_t> styleOf;  // one per char, an index into styles
  std::vector<RichStyle> styles;  // styles[0] is the plain style
};

// With `markup` false the text is taken literally.
void ParseRichText(std::string_view utf8, bool markup, RichText& out);
RichText ParseRichText(std::string_view utf8, bool markup = true);

// UTF-8 <-> code points; malformed bytes decode as U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t cp);
// The text with its last code point removed (a backspace).
void PopLastCodePoint(std::string& utf8);
