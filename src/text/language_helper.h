#pragma once
// LanguageHelper: the text tables and the current language.
#include <string>

class LanguageHelper {
 public:
  // The device language's code: "ja" for a Japanese system language, else "en".
  static std::string GetLanguageCode();
};
