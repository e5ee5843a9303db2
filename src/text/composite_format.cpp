/*
 * Expands .NET-style format strings such as "{0,8:F2}" into text. FormatList copies literal text,
 * parses each placeholder and passes its argument to ToString, which sends numbers on to
 * FormatNumber. There the value becomes a Number, a decimal digit string with a scale, and Fixed,
 * General or Custom lays those digits out. Rounding works on the digit string, in RoundDigits, so
 * binary arithmetic adds no error of its own. Malformed or unsupported formats are caught by
 * assertions.
 */
#include "text/composite_format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/engine/assert.h"

namespace {

// A number as a digit string: value = 0.d1d2d3... x 10^scale, no leading or trailing zeros (zero has no
// digits). The same shape .NET formats from, which keeps its rounding rules easy to follow.
struct Number {
  bool negative = false;
  bool floating = false;  // a float or double: a negative zero keeps its sign in fixed formats
  // 12.5 is held as digits "125" with scale 2, and 0.05 as "5" with scale -1.
  std::string digits;
  int scale = 0;

  bool zero() const { return digits.empty(); }
};

// Restores the form the other helpers rely on. Each leading zero removed lowers the scale by one,
// while trailing zeros go without changing the value: "0050" with scale 4 becomes "5" with scale
// 2, still 50.
void Normalise(Number& n) {
  size_t lead = 0;
  while (lead < n.digits.size() && n.digits[lead] == '0') ++lead;
  n.digits.erase(0, lead);
  n.scale -= static_cast<int>(lead);
  while (!n.digits.empty() && n.digits.back() == '0') n.digits.pop_back();
  if (n.digits.empty()) n.scale = 0;
}

Number FromUnsigned(uint64_t magnitude, bool negative) {
  Number n;
  n.negative = negative;
  n.digits = std::to_string(magnitude);
  n.scale = static_cast<int>(n.digits.size());
  Normalise(n);
  if (n.zero()) n.negative = false;
  return n;
}

Number FromInteger(int64_t v) {
  // Negates in unsigned arithmetic because the smallest int64_t has no positive counterpart, and
  // -v would overflow on it.
  const uint64_t magnitude = v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  return FromUnsigned(magnitude, v < 0);
}

// Reads "d.ddddde+XX" as to_chars and printf write it.
Number FromScientific(std::string_view text, bool negative) {
  Number n;
  n.negative = negative;
  n.floating = true;
  const size_t e = text.find_first_of("eE");
  for (char c : text.substr(0, e))
    if (c >= '0' && c <= '9') n.digits += c;
  int exponent = 0;
  if (e != std::string_view::npos) exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  // Scientific text has one digit before the point and Number has none, hence the extra one:
  // "1.25e+01" gives "125" with scale 2, which is 12.5.
  n.scale = exponent + 1;
  Normalise(n);
  return n;
}

// Every digit of the double's exact binary value, so no rounding has happened yet. A binary fraction with k
// bits after the point has exactly k decimal places, so printing that many places is exact and printf
// never rounds.
Number ExactDigits(double v) {
  const double magnitude = std::fabs(v);
  int places = 0;
  // Zero has no set bit, so the shifting loop below would not end for it.
  if (magnitude != 0) {
    int exponent = 0;
    // frexp gives a fraction from 0.5 up to 1, so scaling by 2^64 fits the whole significand into
    // 64 bits. For 0.375 the loop strips the mantissa to 3 and lowestBit ends at -3, which makes
    // three decimal places.
    uint64_t mantissa = static_cast<uint64_t>(std::ldexp(std::frexp(magnitude, &exponent), 64));
    int lowestBit = exponent - 64;  // magnitude = mantissa * 2^lowestBit
    while ((mantissa & 1) == 0) {
      mantissa >>= 1;
      ++lowestBit;
    }
    places = std::max(0, -lowestBit);
  }
  // The 320 extra characters cover the 309 integer digits of the largest double, the point and the
  // terminator.
  std::string text(static_cast<size_t>(places) + 320, '\0');
  const int length = std::snprintf(text.data(), text.size(), "%.*f", places, magnitude);
  text.resize(static_cast<size_t>(length));
  Number n;
  n.negative = std::signbit(v);
  n.floating = true;
  const size_t point = text.find('.');
  n.scale = static_cast<int>(point == std::string::npos ? text.size() : point);
  for (char c : text)
    if (c != '.') n.digits += c;
  Normalise(n);
  return n;
}

// The shortest digits that read back as the same value, of a float or of a double.
Number ShortestDigits(double v, bool isFloat) {
  char buf[64];
  // A float is narrowed back before printing; as a double, 0.1f would need the digits
  // 0.10000000149011612 to read back.
  const auto r =
      isFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(std::fabs(v)), std::chars_format::scientific)
              : std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
  return FromScientific(std::string_view(buf, static_cast<size_t>(r.ptr - buf)), std::signbit(v));
}

// Keeps the first `count` digits and rounds the rest half up, which on exact digits is half away from zero.
void RoundDigits(Number& n, int count) {
  if (count >= static_cast<int>(n.digits.size())) return;
  // A negative count means the value is below a tenth of the last kept place, so it rounds to zero
  // whatever its digits are.
  if (count < 0) {
    n.digits.clear();
  } else {
    const bool up = n.digits[static_cast<size_t>(count)] >= '5';
    n.digits.resize(static_cast<size_t>(count));
    if (up) {
      // Carries through trailing nines. "996" with scale 1 cut to two digits turns "99" into "00",
      // then gains a leading 1 and a higher scale: 9.96 becomes 10. A count of 0 takes the same
      // path, so 0.5 rounds to 1.
      int i = count - 1;
      while (i >= 0 && n.digits[static_cast<size_t>(i)] == '9') n.digits[static_cast<size_t>(i--)] = '0';
      if (i >= 0) {
        ++n.digits[static_cast<size_t>(i)];
      } else {
        n.digits.insert(n.digits.begin(), '1');
        ++n.scale;
      }
    }
  }
  Normalise(n);
  // An integer rounded to zero loses its sign, while a floating value keeps it, so -0.001 as "F2"
  // gives "-0.00".
  if (n.zero() && !n.floating) n.negative = false;
}

// Positions outside the stored digits read as '0'. This brings back the trailing zeros Normalise
// removed and the zeros after the point when the scale is negative.
char DigitAt(const Number& n, int index) {
  return index >= 0 && index < static_cast<int>(n.digits.size()) ? n.digits[static_cast<size_t>(index)] : '0';
}

std::string IntegerDigits(const Number& n, int minDigits, bool grouping) {
  std::string s;
  // A scale of zero or less adds nothing here, so with minDigits 0 a value below one has no
  // integer digits at all.
  for (int i = 0; i < n.scale; ++i) s += DigitAt(n, i);
  if (static_cast<int>(s.size()) < minDigits) s.insert(0, static_cast<size_t>(minDigits) - s.size(), '0');
  if (grouping && s.size() > 3) {
    std::string g;
    // The first group takes what is left over from threes: seven digits give a first group of one,
    // as in "1,234,567". Zeros from the padding above are grouped too.
    const size_t first = s.size() % 3 == 0 ? 3 : s.size() % 3;
    g.append(s, 0, first);
    for (size_t i = first; i < s.size(); i += 3) g.append(",").append(s, i, 3);
    s = std::move(g);
  }
  return s;
}

// "F", "N": rounded to `decimals` places, at least one integer digit.
std::string Fixed(Number n, int decimals, bool grouping) {
  // The integer part takes up `scale` digits, so this keeps it plus the decimals: 1234.567 to two
  // places keeps six digits, "123457". A carry may raise n.scale, so the lines below must read it
  // after the rounding.
  RoundDigits(n, n.scale + decimals);
  std::string s = n.negative ? "-" : "";
  s += IntegerDigits(n, 1, grouping);
  if (decimals > 0) {
    s += '.';
    for (int k = 0; k < decimals; ++k) s += DigitAt(n, n.scale + k);
  }
  return s;
}

// "G" and the default form: plain digits unless the exponent is too large or too small for them.
std::string General(const Number& n, int maxDigits, char exponentChar) {
  if (n.zero()) return n.negative ? "-0" : "0";
  std::string s = n.negative ? "-" : "";
  const int count = static_cast<int>(n.digits.size());
  // A scale of -3 is still plain, as in 0.0001, while 0.00001 has scale -4 and becomes "1E-05".
  if (n.scale > maxDigits || n.scale < -3) {
    s += n.digits[0];
    if (count > 1) s.append(".").append(n.digits, 1);
    const int exponent = n.scale - 1;
    s += exponentChar;
    s += exponent < 0 ? '-' : '+';
    const std::string e = std::to_string(std::abs(exponent));
    if (e.size() < 2) s += '0';
    return s + e;
  }
  if (n.scale > 0) {
    s += IntegerDigits(n, 1, false);
    if (count > n.scale) s.append(".").append(n.digits, static_cast<size_t>(n.scale));
  } else {
    s.append("0.").append(static_cast<size_t>(-n.scale), '0').append(n.digits);
  }
  return s;
}

// Reads the pattern once to count its placeholders and collect the literal text around them, then
// scales and rounds the number and fills the counts in. Literals before the first placeholder form
// the prefix, later ones the suffix.
std::string Custom(Number n, std::string_view pattern, bool isFloat) {
  std::string prefix, suffix;
  int minInteger = 0, minDecimals = 0, maxDecimals = 0, placeholders = 0, scaleCommas = 0;
  int pendingCommas = 0;
  bool grouping = false, point = false, percent = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '0' || c == '#') {
      PONDREL_ASSERT(suffix.empty(), "CompositeFormat: text between digit placeholders is not supported");
      if (point) {
        ++maxDecimals;
        // The last '0' sets how many decimals must stay, including any '#' before it: ".0#" keeps
        // at least one, ".#0" two.
        if (c == '0') minDecimals = maxDecimals;
      } else {
        // Commas count as grouping once another integer placeholder follows them; until then they
        // are pending and may turn out to be scaling commas.
        if (pendingCommas > 0) grouping = true;
        pendingCommas = 0;
        // A '#' after a '0' also demands a digit, so "0##" pads to three.
        if (c == '0' || minInteger > 0) ++minInteger;
      }
      ++placeholders;
    } else if (c == ',' && placeholders > 0 && !point) {
      ++pendingCommas;
    } else if (c == '.' && !point) {
      point = true;
      scaleCommas += pendingCommas;
      pendingCommas = 0;
    } else {
      PONDREL_ASSERT(c != ';', "CompositeFormat: pattern sections (';') are not supported");
      PONDREL_ASSERT(!((c == 'E' || c == 'e') && i + 1 < pattern.size() &&
                       (pattern[i + 1] == '0' || pattern[i + 1] == '+' || pattern[i + 1] == '-')),
                     "CompositeFormat: exponents in patterns are not supported");
      // The percent sign both sets the flag and falls through to be kept as literal text. An
      // escaped one is consumed with its backslash and doesn't scale.
      if (c == '%') percent = true;
      std::string literal;
      if (c == '\\' && i + 1 < pattern.size()) {
        literal = pattern[++i];
      } else if (c == '\'' || c == '"') {
        const size_t close = pattern.find(c, i + 1);
        PONDREL_ASSERT(close != std::string_view::npos, "CompositeFormat: a quoted literal in a pattern is not closed");
        literal = pattern.substr(i + 1, close - i - 1);
        i = close;
      } else {
        literal = c;
      }
      (placeholders == 0 ? prefix : suffix) += literal;
    }
  }
  // A comma right before the point (or the end) divides by a thousand instead of grouping.
  if (!point) scaleCommas += pendingCommas;
  // Moves the decimal point instead of multiplying: "0.0%" turns 0.256 into "25.6%", and "0,,"
  // turns 12345678 into "12". Zero is left alone to keep its scale at 0.
  if (!n.zero()) n.scale += (percent ? 2 : 0) - 3 * scaleCommas;
  // Floating values are first cut to 7 or 15 significant digits, then to the pattern's decimals.
  // The double 2.675 lies slightly below its name, so "0.00" gives 2.68 here where "F2", rounding
  // the exact digits once, gives 2.67.
  if (n.floating) RoundDigits(n, isFloat ? 7 : 15);
  RoundDigits(n, n.scale + maxDecimals);

  // Tested after rounding, so -0.001 under "0.00" prints without a sign, unlike "F2".
  std::string s = (n.negative && !n.zero()) ? "-" : "";
  s += prefix;
  s += IntegerDigits(n, minInteger, grouping);
  std::string fraction;
  // Writes the full number of decimals, then drops optional zeros down to minDecimals. If nothing
  // remains the point goes as well: 5 under "0.##" is "5".
  for (int k = 0; k < maxDecimals; ++k) fraction += DigitAt(n, n.scale + k);
  while (static_cast<int>(fraction.size()) > minDecimals && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) s.append(".").append(fraction);
  return s + suffix;
}

// "F2" -> ('F', 2); "F" -> ('F', -1); anything else -> ('\0', -1), a custom pattern.
std::pair<char, int> StandardFormat(std::string_view format) {
  if (format.empty() || !std::isalpha(static_cast<unsigned char>(format[0]))) return {'\0', -1};
  if (format.size() == 1) return {format[0], -1};
  int precision = 0;
  for (char c : format.substr(1)) {
    if (c < '0' || c > '9') return {'\0', -1};
    precision = precision * 10 + (c - '0');
    PONDREL_ASSERT(precision <= 999'999'999, "CompositeFormat: the precision of a format is too large");
  }
  return {format[0], precision};
}

std::string FormatNumber(const FormatArg& value, std::string_view format) {
  const bool floating = value.kind() == FormatArg::Kind::Float || value.kind() == FormatArg::Kind::Double;
  const bool isFloat = value.kind() == FormatArg::Kind::Float;
  // Handled before any digits are made, since neither infinity nor NaN has a digit string.
  if (floating) {
    const double d = value.floatingValue();
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d < 0 ? "-Infinity" : "Infinity";
  }
  const auto [kind, precision] = StandardFormat(format);
  if (floating && (format.empty() || ((kind == 'G' || kind == 'g' || kind == 'R' || kind == 'r') && precision <= 0))) {
    const Number shortest = ShortestDigits(value.floatingValue(), isFloat);
    // Shortest digits can outnumber the usual 7 or 15, and raising the limit to match keeps such a
    // value from switching to an exponent too early. A double of 1e15 has scale 16, above 15, and
    // prints as "1E+15".
    const int maxDigits = std::max(static_cast<int>(shortest.digits.size()), isFloat ? 7 : 15);
    return General(shortest, maxDigits, kind == 'g' ? 'e' : 'E');
  }
  const Number exact = floating                               ? ExactDigits(value.floatingValue())
                       : value.kind() == FormatArg::Kind::Int ? FromInteger(value.intValue())
                                                              : FromUnsigned(value.uintValue(), false);
  if (format.empty() || ((kind == 'G' || kind == 'g' || kind == 'R' || kind == 'r') && precision <= 0))
    return General(exact, 1 << 30, 'E');
  switch (kind) {
    case 'G':
    case 'g': {
      Number n = exact;
      // The precision serves twice, as the digits to keep and as the limit for plain notation:
      // 12345 as "G2" gives "1.2E+04".
      RoundDigits(n, precision);
      return General(n, precision, kind == 'g' ? 'e' : 'E');
    }
    case 'F':
    case 'f': return Fixed(exact, precision < 0 ? 2 : precision, false);
    case 'N':
    case 'n': return Fixed(exact, precision < 0 ? 2 : precision, true);
    case 'D':
    case 'd': {
      PONDREL_ASSERT(!floating, "CompositeFormat: \"D\" formats integers only; use \"F0\" for a float or double");
      // The minimum of one makes zero print as "0". The sign is added afterwards and doesn't count
      // towards the width, so -42 as "D5" is "-00042".
      std::string s = IntegerDigits(exact, std::max(precision, 1), false);
      return exact.negative ? "-" + s : s;
    }
    case '\0': return Custom(exact, format, isFloat);
    default: PONDREL_ASSERT(false, "CompositeFormat: unsupported standard format; use F, N, D, G or a 0/#/,/. pattern");
  }
  return {};
}

size_t CodePoints(std::string_view s) {
  size_t n = 0;
  // Skips UTF-8 continuation bytes, so a two-byte letter counts once when padding is worked out.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

// A format given for a bool or a string is ignored.
std::string CompositeFormat::ToString(const FormatArg& value, std::string_view format) {
  switch (value.kind()) {
    case FormatArg::Kind::Bool: return value.intValue() ? "True" : "False";
    case FormatArg::Kind::String: return std::string(value.stringValue());
    default: return FormatNumber(value, format);
  }
}

std::string CompositeFormat::FormatList(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16);
  size_t i = 0;
  const size_t n = format.size();
  while (i < n) {
    const char c = format[i];
    if (c == '}') {
      PONDREL_ASSERT(i + 1 < n && format[i + 1] == '}', "CompositeFormat: a lone '}' in a format; write '}}'");
      out += '}';
      i += 2;
      continue;
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < n && format[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    // {index[,alignment][:format]}
    ++i;
    PONDREL_ASSERT(i < n && format[i] >= '0' && format[i] <= '9',
                   "CompositeFormat: '{' must start a placeholder such as {0}; write '{{' for a brace");
    size_t index = 0;
    while (i < n && format[i] >= '0' && format[i] <= '9') {
      index = index * 10 + static_cast<size_t>(format[i++] - '0');
      PONDREL_ASSERT(index < 1'000'000, "CompositeFormat: placeholder index too large");
    }
    while (i < n && format[i] == ' ') ++i;
    int width = 0;
    bool left = false;
    if (i < n && format[i] == ',') {
      ++i;
      while (i < n && format[i] == ' ') ++i;
      if (i < n && format[i] == '-') {
        left = true;
        ++i;
      }
      PONDREL_ASSERT(i < n && format[i] >= '0' && format[i] <= '9', "CompositeFormat: alignment needs a number");
      while (i < n && format[i] >= '0' && format[i] <= '9') {
        width = width * 10 + (format[i++] - '0');
        PONDREL_ASSERT(width < 1'000'000, "CompositeFormat: alignment too large");
      }
      while (i < n && format[i] == ' ') ++i;
    }
    std::string_view spec;
    if (i < n && format[i] == ':') {
      const size_t start = ++i;
      // The format runs to the first '}', so a brace can't be part of it, not even doubled.
      while (i < n && format[i] != '}') {
        PONDREL_ASSERT(format[i] != '{', "CompositeFormat: '{' inside a placeholder's format");
        ++i;
      }
      spec = format.substr(start, i - start);
    }
    PONDREL_ASSERT(i < n && format[i] == '}', "CompositeFormat: a placeholder is not closed with '}'");
    ++i;
    PONDREL_ASSERT(index < args.size(), "CompositeFormat: a placeholder has no argument; pass one for each index");
    std::string text = ToString(args[index], spec);
    const size_t length = CodePoints(text);
    // The width is a minimum, and longer text is kept whole. With "{0,8:F2}", 3.14159 becomes
    // "3.14" behind four spaces; a minus before the width puts them after it.
    if (static_cast<size_t>(width) > length) {
      const std::string pad(static_cast<size_t>(width) - length, ' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}
