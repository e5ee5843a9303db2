#pragma once
// How deeply a JSON text nests its objects and arrays, found in one pass over the bytes (brackets inside
// strings do not count). A parser's own depth guard costs far more on wide documents; this lets a reader
// refuse a text nested deep enough to overflow the stack before it builds anything from it.
#include <string_view>

// The greatest nesting depth, stopping early once it exceeds `limit` (then it returns limit + 1).
int JsonNestingDepth(std::string_view text, int limit);
