/*
 * Scans the bytes with a small string and escape state; it neither validates the JSON nor matches
 * bracket kinds.
 */
#include "core/json_depth.h"

int JsonNestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      // With limit 2, "[[[" returns 3 at the third bracket, leaving the rest unread.
      if (++depth > deepest && (deepest = depth) > limit) return limit + 1;
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}
