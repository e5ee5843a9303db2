#include "platform/ui/text_layout.h"

#include <algorithm>

#include "platform/ui/font.h"

namespace {
bool IsSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000;
}

// Scripts written without spaces: a line may break before or after any of their characters.
bool IsCjk(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

// Characters that must not start a line (closing brackets, small kana, the long vowel mark, stops).
bool NoBreakBefore(char32_t c) {
  switch (c) {
    case U'、':
    case U'。':
    case U'，':
    case U'．':
    case U'）':
    case U'」':
    case U'』':
    case U'】':
    case U'！':
    case U'？':
    case U'ー':
    case U'ぁ':
    case U'ぃ':
    case U'ぅ':
    case U'ぇ':
    case U'ぉ':
    case U'っ':
    case U'ゃ':
    case U'ゅ':
    case U'ょ':
    case U'ァ':
    case U'ィ':
    case U'ゥ':
    case U'ェ':
    case U'ォ':
    case U'ッ':
    case U'ャ':
    case U'ュ':
    case U'ョ':
    case U')':
    case U'.':
    case U',':
    case U'!':
    case U'?':
    case U'%':
    case U':':
    case U';': return true;
    default: return false;
  }
}
bool NoBreakAfter(char32_t c) {
  return c == U'（' || c == U'「' || c == U'『' || c == U'【' || c == U'(';
}

struct Line {
  size_t begin, end;  // [begin, end) in the text
  float width;        // without trailing spaces
  float maxSize;
};
}  // namespace

void LayoutText(Font& font, const RichText& text, const TextLayoutParams& p, TextLayout& out) {
  out.glyphs.clear();
  out.lineCount = 0;
  out.contentWidth = out.contentHeight = 0;
  const std::u32string& s = text.chars;
  const size_t n = s.size();
  auto sizeAt = [&](size_t i) {
    const float sz = text.styles[text.styleOf[i]].size;
    return sz > 0 ? sz : p.fontSize;
  };
  // Each character's advance, looked up once for all the passes below.
  static thread_local std::vector<float> advances;
  advances.resize(n);
  for (size_t i = 0; i < n; ++i) advances[i] = font.Advance(s[i], text.styles[text.styleOf[i]].bold) * sizeAt(i);
  auto advanceAt = [&](size_t i) { return advances[i]; };

  // Pass 1: lines.
  static thread_local std::vector<Line> lines;
  lines.clear();
  size_t begin = 0;
  float x = 0;
  size_t breakAt = 0;  // best break position on the current line (0: none yet)
  float xAtBreak = 0;
  auto finish = [&](size_t end, size_t next) {
    float width = 0, pen = 0, maxSize = 0;
    for (size_t k = begin; k < end; ++k) {
      pen += advanceAt(k);
      if (!IsSpace(s[k])) width = pen;
      maxSize = std::max(maxSize, sizeAt(k));
    }
    if (maxSize == 0) maxSize = end < n ? sizeAt(end) : (n ? sizeAt(n - 1) : p.fontSize);
    lines.push_back({begin, end, width, maxSize});
    begin = next;
    x = 0;
    breakAt = 0;
    xAtBreak = 0;
  };
  for (size_t i = 0; i < n; ++i) {
    const char32_t c = s[i];
    if (c == U'\n') {
      finish(i, i + 1);
      continue;
    }
    if (i > begin && !NoBreakBefore(c) && !NoBreakAfter(s[i - 1]) &&
        (IsSpace(s[i - 1]) || IsCjk(c) || IsCjk(s[i - 1])) && !IsSpace(c)) {
      breakAt = i;
      xAtBreak = x;
    }
    const float adv = advanceAt(i);
    if (p.wrap && i > begin && !IsSpace(c) && x + adv > p.width + 1e-3f) {
      if (breakAt > begin) {
        const size_t from = breakAt;
        const float carried = x - xAtBreak;
        finish(from, from);
        x = carried;
      } else {
        finish(i, i);  // one word wider than the box: break inside it
      }
    }
    x += adv;
  }
  finish(n, n);

  // Pass 2: baselines and alignment.
  float baseline = 0, top = 0;
  int column = static_cast<int>(p.alignment) % 3, row = static_cast<int>(p.alignment) / 3;
  const float step = font.lineHeight() * p.lineSpacing;
  static thread_local std::vector<float> baselines;
  baselines.assign(lines.size(), 0.f);
  for (size_t l = 0; l < lines.size(); ++l) {
    baseline = l == 0 ? -font.ascender() * lines[l].maxSize : baseline - step * lines[l].maxSize;
    baselines[l] = baseline;
    out.contentWidth = std::max(out.contentWidth, lines[l].width);
  }
  const float bottom = lines.empty() ? 0 : baselines.back() + font.descender() * lines.back().maxSize;
  out.contentHeight = top - bottom;
  out.lineCount = static_cast<int>(lines.size());
  const float yOffset =
      row == 0 ? 0 : (row == 1 ? -(p.height - out.contentHeight) * 0.5f : -(p.height - out.contentHeight));
  for (size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    float pen = column == 0 ? 0 : (column == 1 ? (p.width - line.width) * 0.5f : p.width - line.width);
    for (size_t k = line.begin; k < line.end; ++k) {
      const float adv = advanceAt(k);
      if (!IsSpace(s[k]) && s[k] != U'\n') {
        const RichStyle& st = text.styles[text.styleOf[k]];
        out.glyphs.push_back({s[k], pen, baselines[l] + yOffset, sizeAt(k), text.styleOf[k], st.bold});
      }
      pen += adv;
    }
  }
}
