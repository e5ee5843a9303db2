#pragma once
// LanguageHelper: the built-in text tables (Japanese and English side by side in one row) and the device's
// language code.
//
// Every lookup reads DataManager::language afresh: "ja" picks the Japanese column, anything else the English
// one, so a language switch shows in every text looked up after it. The returned strings live as long as the
// process and never change. Texts with placeholders ("{0}", "{0:#,0}", "{1:f1}") are filled in by the caller
// with CompositeFormat::Format.
//
// An id outside its table is a caller error: the lookup throws std::out_of_range and returns no text.
#include <cstdint>
#include <string>
#include <string_view>

#include "text/text_type.h"

class LanguageHelper {
 public:
  LanguageHelper() = delete;

  static const std::string& GetText(TextType textType);
  // The text in `language` ("ja" or anything else for English), without reading the stored choice.
  static const std::string& GetText(TextType textType, const std::string& language);
  static const std::string& GetFishName(int32_t fish_id);  // 0-30
  static const std::string& GetSubstrateName(int32_t id);  // 0-4, 0 = none
  static const std::string& GetDecoName(int32_t id);       // 0-4, 0 = none
  static const std::string& GetPlantName(int32_t id);      // 0-2, 0 = none
  static const std::string& GetBGName(int32_t id);         // 0-7

  // The device's system language as a code ("ja", "en", "fr", "zh-Hant"...); "en" when it is unknown.
  static std::string GetLanguageCode();
  // The same mapping for one locale name as the environment spells it ("ja_JP.UTF-8", "zh_TW", "pt-BR",
  // "C").
  static std::string LanguageCodeFor(std::string_view systemLanguage);
};
