#include "platform/device/language_code.h"

#include "platform/device/device.h"

std::string DeviceLanguageCode() {
  return LanguageCodeFor(Device::Get().systemLanguage());
}

namespace {

// ISO 639 language of a locale name -> the code the game reports. Old and alternative spellings that
// systems still use map to the same language (iw = he, in = id, no/nn = Norwegian, the Serbo-Croatian
// family = sr-Latn).
struct LanguageCode {
  std::string_view language;
  std::string_view code;
};
constexpr LanguageCode kLanguageCodes[] = {
    {"af", "af"},      {"ar", "ar"},      {"eu", "eu"}, {"be", "be"}, {"bg", "bg"},      {"ca", "ca"},       //
    {"cs", "cs"},      {"da", "da"},      {"nl", "nl"}, {"en", "en"}, {"et", "et"},      {"fo", "fo"},       //
    {"fi", "fi"},      {"fr", "fr"},      {"de", "de"}, {"el", "el"}, {"he", "he"},      {"iw", "he"},       //
    {"hu", "hu"},      {"is", "is"},      {"id", "id"}, {"in", "id"}, {"it", "it"},      {"ja", "ja"},       //
    {"ko", "ko"},      {"lv", "lv"},      {"lt", "lt"}, {"nb", "nb"}, {"nn", "nb"},      {"no", "nb"},       //
    {"pl", "pl"},      {"pt", "pt"},      {"ro", "ro"}, {"ru", "ru"}, {"sh", "sr-Latn"}, {"sr", "sr-Latn"},  //
    {"hr", "sr-Latn"}, {"bs", "sr-Latn"}, {"sk", "sk"}, {"sl", "sl"}, {"es", "es"},      {"sv", "sv"},       //
    {"th", "th"},      {"tr", "tr"},      {"uk", "uk"}, {"vi", "vi"},
};

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

std::string LanguageCodeFor(std::string_view name) {
  // POSIX: language[_territory][.codeset][@modifier]; BCP 47 style (zh-Hant-TW) is read the same way.
  const size_t end = name.find_first_of(".@");
  std::string_view head = name.substr(0, end);
  const size_t langEnd = head.find_first_of("_-");
  std::string language;
  for (char c : head.substr(0, langEnd)) language += Lower(c);

  if (language == "zh") {
    // Generic and Simplified Chinese both report zh-Hans; the Traditional script is spelt out or implied by
    // the territory.
    std::string_view rest = langEnd == std::string_view::npos ? std::string_view() : head.substr(langEnd + 1);
    while (!rest.empty()) {
      const size_t cut = rest.find_first_of("_-");
      const std::string_view part = rest.substr(0, cut);
      for (std::string_view traditional : {"Hant", "TW", "HK", "MO"})
        if (EqualsIgnoreCase(part, traditional)) return "zh-Hant";
      rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    return "zh-Hans";
  }
  for (const LanguageCode& entry : kLanguageCodes)
    if (entry.language == language) return std::string(entry.code);
  return "en";  // unknown, unset, "C" and "POSIX"
}
