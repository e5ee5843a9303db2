/*
 * Places the characters of a rich text in a box, with y at 0 on the box's top edge and negative
 * below it. Sizes and advances are worked out per character first, and long words may be shrunk.
 * One pass then cuts the text into lines, and a second sets baselines and alignment and emits the
 * glyphs. The scratch arrays are static per thread to save allocations; their contents matter only
 * within one call.
 */
#include "platform/ui/text_layout.h"

#include <algorithm>

#include "platform/ui/font.h"
#include "platform/ui/line_breaker.h"

namespace {
struct Line {
  size_t begin, end;  // [begin, end) in the text
  float width;        // without trailing spaces
  // The largest character size on the line; it sets the distance to the baseline above.
  float maxSize;
};

// Words wider than the box: their characters get a smaller size so that each fits on one line.
bool ShrinkLongWords(const std::u32string& s, float width, std::vector<float>& sizes, std::vector<float>& advances) {
  bool shrank = false;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == U'\n' || LineBreaker::IsSpace(s[i])) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    float w = advances[i];
    // A word ends at a space, a line break or any place where LineBreaker allows a break, so only
    // stretches that cannot be split are measured.
    while (end < s.size() && s[end] != U'\n' && !LineBreaker::IsSpace(s[end]) && !LineBreaker::CanBreakBefore(s, end)) {
      w += advances[end++];
    }
    if (w > width && width > 0) {
      // Advances grow in proportion to size, so one factor serves both: a word of 300 in a width
      // of 200 gets two thirds.
      const float k = width / w;
      for (size_t j = i; j < end; ++j) {
        sizes[j] *= k;
        advances[j] *= k;
      }
      shrank = true;
    }
    i = end;
  }
  return shrank;
}
}  // namespace

void LayoutText(Font& font, const RichText& text, const TextLayoutParams& p, TextLayout& out) {
  out.glyphs.clear();
  out.lineCount = 0;
  out.contentWidth = out.contentHeight = 0;
  out.brokeWord = out.shrankWord = false;
  const std::u32string& s = text.chars;
  const size_t n = s.size();
  // Markup sizes follow the font size: written for 40 and laid out at 60, <size=20> becomes 30.
  // Without markupSize they are absolute.
  const float markupScale = p.markupSize > 0 ? p.fontSize / p.markupSize : 1;
  // Each character's size and advance, worked out once for all the passes below.
  static thread_local std::vector<float> sizes, advances;
  sizes.resize(n);
  advances.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const RichStyle& st = text.styles[text.styleOf[i]];
    sizes[i] = (st.size > 0 ? st.size * markupScale : p.fontSize) * p.scale;
    advances[i] = font.Advance(s[i], st.bold, st.mono || p.code) * sizes[i];
  }
  // This must come before the line breaking, which reads the reduced advances.
  if (p.wrap && p.shrinkLongWords) out.shrankWord = ShrinkLongWords(s, p.width, sizes, advances);
  auto sizeAt = [&](size_t i) { return sizes[i]; };

  // Pass 1: lines, paragraph by paragraph.
  static thread_local std::vector<Line> lines;
  lines.clear();
  auto addLine = [&](size_t begin, size_t end) {
    float width = 0, pen = 0, maxSize = 0;
    for (size_t k = begin; k < end; ++k) {
      pen += advances[k];
      // The width stops at the last character that is not a space, so trailing spaces do not shift
      // centred or right-aligned lines.
      if (!LineBreaker::IsSpace(s[k])) width = pen;
      maxSize = std::max(maxSize, sizeAt(k));
    }
    // An empty line takes the size of the line break that ends it, or of the last character at the
    // end of the text, so blank lines keep a height.
    if (maxSize == 0) maxSize = end < n ? sizeAt(end) : (n ? sizeAt(n - 1) : p.fontSize * p.scale);
    lines.push_back({begin, end, width, maxSize});
  };
  size_t begin = 0;
  while (true) {
    size_t end = s.find(U'\n', begin);
    if (end == std::u32string::npos) end = n;
    if (p.wrap && end > begin) {
      bool broke = false;
      const std::u32string_view paragraph(s.data() + begin, end - begin);
      for (const BrokenLine& l : LineBreaker::Break(paragraph, advances.data() + begin, p.width, p.balance, &broke)) {
        // The breaker counts from the start of the paragraph, so its offsets are moved back into
        // the whole text.
        addLine(begin + l.begin, begin + l.end);
      }
      out.brokeWord = out.brokeWord || broke;
    } else {
      addLine(begin, end);
    }
    // Tested after adding the line, so an empty text has one line and "a\n" has two.
    if (end >= n) break;
    begin = end + 1;
  }

  // Pass 2: baselines and alignment.
  float baseline = 0, top = 0;
  // The alignment values form a grid of three by three: 5 gives column 2 (right) and row 1
  // (middle).
  int column = static_cast<int>(p.alignment) % 3, row = static_cast<int>(p.alignment) / 3;
  const float step = font.lineHeight() * p.lineSpacing;
  static thread_local std::vector<float> baselines;
  baselines.assign(lines.size(), 0.f);
  for (size_t l = 0; l < lines.size(); ++l) {
    // The first line hangs its ascender from the top edge. Later lines step down by their own
    // largest size, so a big line makes room above itself.
    baseline = l == 0 ? -font.ascender() * lines[l].maxSize : baseline - step * lines[l].maxSize;
    baselines[l] = baseline;
    out.contentWidth = std::max(out.contentWidth, lines[l].width);
  }
  // The descender is added, so it has to be negative to reach below the baseline.
  const float bottom = lines.empty() ? 0 : baselines.back() + font.descender() * lines.back().maxSize;
  out.contentHeight = top - bottom;
  out.lineCount = static_cast<int>(lines.size());
  const float yOffset =
      row == 0 ? 0 : (row == 1 ? -(p.height - out.contentHeight) * 0.5f : -(p.height - out.contentHeight));
  for (size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    float pen = column == 0 ? 0 : (column == 1 ? (p.width - line.width) * 0.5f : p.width - line.width);
    for (size_t k = line.begin; k < line.end; ++k) {
      if (!LineBreaker::IsSpace(s[k]) && s[k] != U'\n') {
        const RichStyle& st = text.styles[text.styleOf[k]];
        out.glyphs.push_back(
            {s[k], pen, baselines[l] + yOffset, sizeAt(k), text.styleOf[k], st.bold, st.mono || p.code});
      }
      // Spaces produce no glyph but still move the pen.
      pen += advances[k];
    }
  }
}
