#pragma once
// CompositeFormat: fills the placeholders of the game's texts the way .NET's String.Format does, so that the
// texts read as they were written: "{0}", "{1,6}" (aligned), "{0:#,0}" (12,345), "{1:f1}" (25.3), "{{" and
// "}}" for literal braces. Separators are "," and "." (the same in Japanese and English).
//
//   CompositeFormat::Format(LanguageHelper::GetText(TextType::StatusUserGold), 12345)   // "You have 12,345G"
//   CompositeFormat::ToString(42.25f, "f1")                                             // "42.3"
//
// Numbers: default form (shortest text that reads back as the same float or double, "1E+15" style beyond 15
// digits, 7 for float), "F"/"Fn", "N"/"Nn", "D"/"Dn" (integers), "G"/"Gn", and custom patterns of "0", "#",
// ",", ".", "%" with a literal prefix and suffix. Fixed-point rounding works on the exact decimal value of
// the float or double and rounds halves away from zero (0.25 -> "0.3", 0.15 -> "0.1" because 0.15 is
// 0.1499999...); custom patterns first round doubles to 15 and floats to 7 significant digits. A negative
// float that rounds to zero keeps its sign in "F"/"N" ("-0.0"), as .NET Core 3.0 and later print it.
// Strings and booleans ("True", "False") ignore the format.
//
// A malformed format text, a placeholder without an argument or an unsupported specifier is a programmer
// error and stops with an assertion.
#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

class FormatArg {
 public:
  enum class Kind { Bool, Int, UInt, Float, Double, String };

  FormatArg(bool v) : kind_(Kind::Bool), i_(v) {}
  template <std::signed_integral T>
  requires(!std::same_as<T, char> && !std::same_as<T, bool>) FormatArg(T v) : kind_(Kind::Int), i_(v) {}
  template <std::unsigned_integral T>
  requires(!std::same_as<T, char> && !std::same_as<T, bool> && !std::same_as<T, char8_t> &&
           !std::same_as<T, char16_t> && !std::same_as<T, char32_t>) FormatArg(T v)
      : kind_(Kind::UInt), u_(v) {}
  FormatArg(float v) : kind_(Kind::Float), d_(v) {}
  FormatArg(double v) : kind_(Kind::Double), d_(v) {}
  FormatArg(const char* s) : kind_(Kind::String), s_(s) {}
  FormatArg(std::string_view s) : kind_(Kind::String), s_(s) {}
  FormatArg(const std::string& s) : kind_(Kind::String), s_(s) {}
  // The game's stored and in-memory values (DataManager::UserGold...) format as the value they hold.
  template <class V>
  requires(!std::is_arithmetic_v<V> && requires(const V& v) { v.Get(); }) FormatArg(const V& v) : FormatArg(v.Get()) {}
  FormatArg(char) = delete;  // a char would print as its code; pass a string

  Kind kind() const { return kind_; }
  int64_t intValue() const { return i_; }
  uint64_t uintValue() const { return u_; }
  double floatingValue() const { return d_; }  // exact for a float too
  std::string_view stringValue() const { return s_; }

 private:
  Kind kind_;
  int64_t i_ = 0;
  uint64_t u_ = 0;
  double d_ = 0;
  std::string_view s_;  // borrowed: lives as long as the call that formats it
};

class CompositeFormat {
 public:
  CompositeFormat() = delete;

  template <class... Args>
  static std::string Format(std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatList(format, list);
  }
  static std::string FormatList(std::string_view format, std::span<const FormatArg> args);

  // One value in the form a placeholder's format part gives it ("" for the default form).
  static std::string ToString(const FormatArg& value, std::string_view format = {});
};
