/*
 * Splits a paragraph into index ranges in two stages. Greedy fills each line as far as the width
 * and the break rules allow; Break then searches for a narrower box that needs no more lines and
 * runs Greedy again with it. The ranges are contiguous and cover the whole paragraph.
 */
#include "platform/ui/line_breaker.h"

#include <algorithm>

namespace {
constexpr std::u32string_view kNoBreakBefore =
    U"、。，．・：；？！゛゜ヽヾゝゞ々〻ー‐゠–〜～…‥）］｝〕〉》」』】〙〗〟’”｠»"
    U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"
    U"｡｣､･ｧｨｩｪｫｬｭｮｯｰ)]}.,!?%:;'\"";
constexpr std::u32string_view kNoBreakAfter = U"（［｛〔〈《「『【〘〖〝‘“｟«([{";
// Tolerance for rounding in summed advances, so text that exactly fits is not wrapped.
constexpr float kSlack = 1e-3f;

// Trailing spaces do not count, inner ones do: "a b " with advances of 10 is 30 wide.
float Width(std::u32string_view s, const float* advances, const BrokenLine& l) {
  float pen = 0, width = 0;
  for (size_t k = l.begin; k < l.end; ++k) {
    pen += advances[k];
    if (!LineBreaker::IsSpace(s[k])) width = pen;
  }
  return width;
}
}  // namespace

bool LineBreaker::IsSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000;
}

bool LineBreaker::IsCjk(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x3000 && c <= 0x303F);
}

bool LineBreaker::NoBreakBefore(char32_t c) {
  return kNoBreakBefore.find(c) != std::u32string_view::npos;
}

bool LineBreaker::NoBreakAfter(char32_t c) {
  return kNoBreakAfter.find(c) != std::u32string_view::npos;
}

bool LineBreaker::CanBreakBefore(std::u32string_view s, size_t i) {
  if (i == 0 || i >= s.size()) return false;
  const char32_t c = s[i], prev = s[i - 1];
  // No break before a space keeps spaces at the end of the line they follow. These bans win over
  // the space rule below, so a closing bracket stays on the line even after a space.
  if (IsSpace(c) || NoBreakBefore(c) || NoBreakAfter(prev)) return false;
  return IsSpace(prev) || IsCjk(c) || IsCjk(prev);
}

std::vector<BrokenLine> LineBreaker::Greedy(std::u32string_view s, const float* advances, float width,
                                            int& brokenWords) {
  std::vector<BrokenLine> lines;
  brokenWords = 0;
  size_t begin = 0, breakAt = 0;  // the last place the current line may end (0: none yet)
  float x = 0, xAtBreak = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i > begin && CanBreakBefore(s, i)) {
      breakAt = i;
      xAtBreak = x;
    }
    const float adv = advances[i];
    // Spaces may hang past the edge; they are not drawn.
    if (i > begin && !IsSpace(s[i]) && x + adv > width + kSlack) {
      if (breakAt > begin) {
        lines.push_back({begin, breakAt});
        begin = breakAt;
        // Keeps the width of what moves to the new line. For "aa bbb" with advances of 1 and a
        // width of 5, the last "b" overflows at x = 5; the break at 3 leaves x = 2 for the "bb"
        // carried over.
        x -= xAtBreak;
      } else {  // one word wider than the box
        lines.push_back({begin, i});
        begin = i;
        x = 0;
        ++brokenWords;
      }
      breakAt = 0;
      xAtBreak = 0;
    }
    x += adv;
  }
  lines.push_back({begin, s.size()});
  return lines;
}

std::vector<BrokenLine> LineBreaker::Break(std::u32string_view s, const float* advances, float width, bool balance,
                                           bool* brokeWord) {
  int broken = 0;
  std::vector<BrokenLine> lines = Greedy(s, advances, width, broken);
  if (brokeWord) *brokeWord = broken > 0;
  if (!balance || lines.size() < 2) return lines;
  // The narrowest box that still needs no more lines and breaks no more words.
  float lo = 0, hi = 0;
  for (const BrokenLine& l : lines) hi = std::max(hi, Width(s, advances, l));
  float total = 0;
  for (size_t i = 0; i < s.size(); ++i) total += advances[i];
  // The search starts between the average and the widest line. Ten kana of 10 in a box of 80 first
  // break as 8 + 2; the box then shrinks from 80 towards 50, giving 5 + 5.
  lo = total / static_cast<float>(lines.size()) - kSlack;
  for (int step = 0; step < 16 && hi - lo > 0.01f; ++step) {
    const float mid = (lo + hi) / 2;
    int b = 0;
    const size_t count = Greedy(s, advances, mid, b).size();
    if (count <= lines.size() && b <= broken) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  int b = 0;
  std::vector<BrokenLine> balanced = Greedy(s, advances, hi, b);
  if (balanced.size() <= lines.size() && b <= broken) return balanced;
  // The greedy lines stand if the narrowed box does worse.
  return lines;
}
