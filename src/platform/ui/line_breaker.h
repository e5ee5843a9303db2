#pragma once
// LineBreaker: where the lines of one paragraph end. Lines break at spaces and between the characters of
// scripts written without spaces (Japanese), but never before closing punctuation, small kana, the long
// vowel mark or an iteration mark, and never after an opening bracket (kinsoku). A paragraph that needs
// several lines is balanced: each line is made as short as the same number of lines allows, so a header never
// leaves one or two characters alone on its last line.
#include <cstddef>
#include <string_view>
#include <vector>

struct BrokenLine {
  size_t begin, end;  // [begin, end) of the paragraph, trailing spaces included
};

class LineBreaker {
 public:
  static bool IsSpace(char32_t c);
  // Written without spaces between words: a line may break before or after any of these.
  static bool IsCjk(char32_t c);
  static bool NoBreakBefore(char32_t c);
  static bool NoBreakAfter(char32_t c);
  // Whether a line may begin at s[i] (0 < i < size).
  static bool CanBreakBefore(std::u32string_view s, size_t i);

  // The lines of a paragraph (no line break inside it), each character `advances[i]` wide, in a box `width`
  // wide. A word wider than the box is broken inside it; `brokeWord` (optional) tells whether that happened.
  static std::vector<BrokenLine> Break(std::u32string_view s, const float* advances, float width, bool balance,
                                       bool* brokeWord = nullptr);

 private:
  static std::vector<BrokenLine> Greedy(std::u32string_view s, const float* advances, float width, int& brokenWords);
};
