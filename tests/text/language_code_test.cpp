/*
 * Checks how a locale name becomes the language code the game uses, and where that name comes
 * from. LanguageCodeFor is tested as a plain mapping; GetLanguageCode is then tested with a
 * language set on the test device and with the Linux environment variables.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/device/device.h"
#include "support/test_app.h"
#include "text/language_helper.h"

namespace {

TEST(LanguageCode, LocaleNamesMapToTheirLanguage) {
  // The whole language part must match, whatever its case: "jav_ID" falls back to "en" although it
  // begins with "ja". Several languages share a code, such as nn and no with "nb". For Chinese the
  // script or region decides, and a bare "zh" counts as simplified.
  const struct {
    const char* locale;
    const char* code;
  } cases[] = {
      {"ja_JP.UTF-8", "ja"},
      {"ja", "ja"},
      {"JA_JP", "ja"},
      {"en_US.UTF-8", "en"},
      {"en_GB", "en"},
      {"fr_FR", "fr"},
      {"de_DE@euro", "de"},
      {"pt_BR.UTF-8", "pt"},
      {"pt-BR", "pt"},
      {"nb_NO.UTF-8", "nb"},
      {"nn_NO", "nb"},
      {"no_NO", "nb"},
      {"sr_RS@latin", "sr-Latn"},
      {"hr_HR", "sr-Latn"},
      {"iw_IL", "he"},
      {"he_IL", "he"},
      {"in_ID", "id"},
      {"uk_UA", "uk"},
      {"vi_VN", "vi"},
      {"fo_FO", "fo"},
      {"zh", "zh-Hans"},
      {"zh_CN.UTF-8", "zh-Hans"},
      {"zh_SG", "zh-Hans"},
      {"zh-Hans-CN", "zh-Hans"},
      {"zh_TW.UTF-8", "zh-Hant"},
      {"zh_HK", "zh-Hant"},
      {"zh_MO", "zh-Hant"},
      {"zh-Hant", "zh-Hant"},
      {"zh_Hant_TW", "zh-Hant"},
      // Unknown, unset and the C locale.
      {"", "en"},
      {"C", "en"},
      {"POSIX", "en"},
      {"C.UTF-8", "en"},
      {"hi_IN", "en"},
      {"jav_ID", "en"},
      {"_JP", "en"},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageHelper::LanguageCodeFor(c.locale), c.code) << c.locale;
}

TEST(LanguageCode, ComesFromTheDevice) {
  TestApp app;
  app.device().SetLanguage("ja_JP.UTF-8");
  EXPECT_EQ(LanguageHelper::GetLanguageCode(), "ja");
  app.device().SetLanguage("zh_TW.UTF-8");
  EXPECT_EQ(LanguageHelper::GetLanguageCode(), "zh-Hant");
}

// On Linux the language is the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
TEST(LanguageCode, LinuxEnvironmentOrder) {
  // The final 1 makes setenv replace a value inherited from the shell, so the result does not
  // depend on who runs the test.
  setenv("LANG", "ja_JP.UTF-8", 1);
  setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  EXPECT_EQ(LanguageHelper::GetLanguageCode(), "fr");
  setenv("LC_ALL", "", 1);
  EXPECT_EQ(LanguageHelper::GetLanguageCode(), "de");
  unsetenv("LC_MESSAGES");
  EXPECT_EQ(LanguageHelper::GetLanguageCode(), "ja");
  // LC_ALL is still set but empty at this point, so no variable names a language and the default
  // "en" remains.
  unsetenv("LANG");
  EXPECT_EQ(LanguageHelper::GetLanguageCode(), "en");
}

}  // namespace
