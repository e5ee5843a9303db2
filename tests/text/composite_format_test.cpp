/*
 * Pins down the text that CompositeFormat produces through its two entry points: ToString renders
 * one value with one format, and Format fills the placeholders of a whole string. The first three
 * tests run tables of value, format and expected text, covering fixed and grouped forms, the
 * default form and custom patterns. The last two cover placeholder syntax, alignment and wrapped
 * values, then the malformed input that ends the process instead of returning text.
 */
#include "text/composite_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "state/stored_value.h"

namespace {

// The literal's C++ type is part of the case: 25.26f and 25.26 reach FormatArg as different
// values, and 4 arrives as an integer.
struct NumberCase {
  FormatArg value;
  const char* format;
  const char* expected;
};

// Fixed point works on the exact binary value and rounds halves away from zero, so a float and a double
// that print alike by default can round apart.
TEST(CompositeFormat, FixedPointRoundsTheExactValueHalfAwayFromZero) {
  // 0.25 is exact in binary, a true half, and gives 0.3. The double 0.15 lies just below its
  // decimal text and gives 0.1. 1.05 lies just above as a double (1.1) but just below as a float
  // (1.0).
  const NumberCase cases[] = {
      {25.26f, "f1", "25.3"},      {25.26, "f1", "25.3"},
      {3.26, "f1", "3.3"},         {4, "f1", "4.0"},
      {4.0f, "f1", "4.0"},         {0.25, "f1", "0.3"},
      {-0.25, "f1", "-0.3"},       {2.5, "F0", "3"},
      {-2.5, "F0", "-3"},          {0.15, "f1", "0.1"},
      {0.35f, "f1", "0.3"},        {1.05, "f1", "1.1"},
      {1.05f, "f1", "1.0"},        {9.96, "f1", "10.0"},
      {0.05, "f1", "0.1"},         {0.04, "f1", "0.0"},
      {-0.04, "f1", "-0.0"},       {-3, "f1", "-3.0"},
      {1234.5678, "F", "1234.57"}, {1e21, "F1", "1000000000000000000000.0"},
      {1234.5, "N1", "1,234.5"},   {1234567.891, "N", "1,234,567.89"},
      {-1234, "N0", "-1,234"},     {42, "D5", "00042"},
      {-42, "d", "-42"},
  };
  for (const auto& c : cases) EXPECT_EQ(CompositeFormat::ToString(c.value, c.format), c.expected) << c.format;
}

TEST(CompositeFormat, DefaultFormIsTheShortestRoundTripText) {
  // Exponent form starts at 1E+15 for a double but already at 1E+07 for a float, while 1234567.0f
  // is still written out. NaN and bool ignore the "f1" they are given.
  const NumberCase cases[] = {
      {25.26f, "", "25.26"},
      {0.1 + 0.2, "", "0.30000000000000004"},
      {0.1f, "", "0.1"},
      {100.0, "", "100"},
      {-0.0, "", "-0"},
      {123456789012345.0, "", "123456789012345"},
      {1e15, "", "1E+15"},
      {1.5e300, "", "1.5E+300"},
      {0.0001, "", "0.0001"},
      {1e-5, "", "1E-05"},
      {1234567.0f, "", "1234567"},
      {1e7f, "", "1E+07"},
      {std::numeric_limits<double>::quiet_NaN(), "f1", "NaN"},
      {-std::numeric_limits<double>::infinity(), "", "-Infinity"},
      {-42, "", "-42"},
      {std::numeric_limits<int64_t>::min(), "", "-9223372036854775808"},
      {std::numeric_limits<uint64_t>::max(), "", "18446744073709551615"},
      {1234.5678, "G5", "1234.6"},
      {true, "f1", "True"},
  };
  for (const auto& c : cases) EXPECT_EQ(CompositeFormat::ToString(c.value, c.format), c.expected) << c.expected;
}

// Custom patterns round doubles to 15 significant digits before they round to the pattern: 0.15 reads as
// 0.150000000000000 there, unlike "F1".
TEST(CompositeFormat, CustomPatterns) {
  // A value that rounds to zero loses its sign here (-0.4 gives "0"), while "f1" keeps it (-0.04
  // gives "-0.0"). Each trailing comma divides by a thousand, so 12345678 with "#,," becomes 12; a
  // percent sign multiplies by 100.
  const NumberCase cases[] = {
      {12345, "#,0", "12,345"},
      {0, "#,0", "0"},
      {999, "#,0", "999"},
      {1000, "#,0", "1,000"},
      {-1234567, "#,0", "-1,234,567"},
      {1234.5, "#,0", "1,235"},
      {-2.5, "#,0", "-3"},
      {-0.4, "#,0", "0"},
      {0.15, "0.0", "0.2"},
      {1.5, "0.00", "1.50"},
      {1.5, "0.##", "1.5"},
      {0.5, "#.##", ".5"},
      {7, "000", "007"},
      {1234567, "#,##0.00", "1,234,567.00"},
      {12345678, "#,,", "12"},
      {0.256, "0.0%", "25.6%"},
      {5, "'x'0' pcs'", "x5 pcs"},
      {3, "Type 0", "Type 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(CompositeFormat::ToString(c.value, c.format), c.expected) << c.format;
}

TEST(CompositeFormat, PlaceholdersBracesAndAlignment) {
  EXPECT_EQ(CompositeFormat::Format("You have {0:#,0}G", 12345), "You have 12,345G");
  EXPECT_EQ(CompositeFormat::Format("Day {0}, Size {1:f1}mm", 3, 25.26f), "Day 3, Size 25.3mm");
  EXPECT_EQ(CompositeFormat::Format("{1}{0}{1}", "a", std::string("b")), "bab");
  // Read from the left, "{{" yields a literal brace, "{0}" the 5, and "}}" the closing brace.
  EXPECT_EQ(CompositeFormat::Format("{{{0}}} {{}}", 5), "{5} {}");
  // A positive width pads on the left, a negative one on the right. 1.25 becomes "1.3", which
  // already fills its width of 3.
  EXPECT_EQ(CompositeFormat::Format("[{0,5}|{1,-4}|{2, 3:f1}]", 42, "ab", 1.25), "[   42|ab  |1.3]");
  // Width counts characters, not bytes.
  EXPECT_EQ(CompositeFormat::Format("[{0,4}]", "金魚"), "[  金魚]");
  EXPECT_EQ(CompositeFormat::Format("no placeholders"), "no placeholders");
  // The game's value objects format as the value they hold.
  const MemoryValue<int32_t> gold(12345);
  const MemoryValue<float> size(42.25f);
  EXPECT_EQ(CompositeFormat::Format("{0:#,0}G {1:f1}mm", gold, size), "12,345G 42.3mm");
}

TEST(CompositeFormatDeathTest, MalformedFormatsAreCallerErrors) {
  // In order: an index with no argument, a missing close, a stray close, an index that is no
  // number, an empty width, and a format cut off before its brace.
  for (const char* format : {"{1}", "{0", "}", "{x}", "{0,}", "{0:F1"}) {
    EXPECT_DEATH(CompositeFormat::Format(format, 1), "CompositeFormat") << format;
  }
  EXPECT_DEATH(CompositeFormat::ToString(1.5, "D2"), "integers only");
  EXPECT_DEATH(CompositeFormat::ToString(1, "X"), "unsupported");
}

}  // namespace
