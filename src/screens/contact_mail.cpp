/*
 * Collects game and device details into a ContactMail and turns them into a mailto: link. FromGame
 * is the step that reads the live state; Body and Link work from the struct's own fields, so they
 * describe the moment it was filled.
 */
#include "screens/contact_mail.h"

#include <cstdio>

#include "clock/time_server.h"
#include "core/settings.h"
#include "platform/device/device.h"
#include "platform/engine/application.h"
#include "services/analytics_manager.h"
#include "state/data_manager.h"
#include "text/language_helper.h"

namespace {
std::string TwoDigits(int v) {
  char buf[8];
  // Pads to two digits, 7 to "07", so the joined date fields in Body keep their width.
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// The views point at string literals, which live as long as the program, so the table owns
// nothing.
struct LanguageName {
  std::string_view code, name;
};
constexpr LanguageName kLanguageNames[] = {
    {"af", "Afrikaans"},
    {"ar", "Arabic"},
    {"eu", "Basque"},
    {"be", "Belarusian"},
    {"bg", "Bulgarian"},
    {"ca", "Catalan"},
    {"cs", "Czech"},
    {"da", "Danish"},
    {"nl", "Dutch"},
    {"en", "English"},
    {"et", "Estonian"},
    {"fo", "Faroese"},
    {"fi", "Finnish"},
    {"fr", "French"},
    {"de", "German"},
    {"el", "Greek"},
    {"he", "Hebrew"},
    {"hu", "Hungarian"},
    {"is", "Icelandic"},
    {"id", "Indonesian"},
    {"it", "Italian"},
    {"ja", "Japanese"},
    {"ko", "Korean"},
    {"lv", "Latvian"},
    {"lt", "Lithuanian"},
    {"nb", "Norwegian"},
    {"pl", "Polish"},
    {"pt", "Portuguese"},
    {"ro", "Romanian"},
    {"ru", "Russian"},
    {"sr-Latn", "SerboCroatian"},
    {"sk", "Slovak"},
    {"sl", "Slovenian"},
    {"es", "Spanish"},
    {"sv", "Swedish"},
    {"th", "Thai"},
    {"tr", "Turkish"},
    {"uk", "Ukrainian"},
    {"vi", "Vietnamese"},
    {"zh-Hans", "ChineseSimplified"},
    {"zh-Hant", "ChineseTraditional"},
};
}  // namespace

// Matches the whole code, case included: "zh-Hans" is found, while a bare "zh" comes back
// unchanged.
std::string ContactMail::EnglishLanguageName(std::string_view code) {
  for (const auto& entry : kLanguageNames)
    if (entry.code == code) return std::string(entry.name);
  return std::string(code);
}

ContactMail ContactMail::FromGame() {
  ContactMail m;
  const Device& device = Device::Get();
  m.address = Settings::Get().supportMail;
  m.subject = LanguageHelper::GetText(TextType::OptionsMailTitle);
  m.appVersion = Application::version();
  m.deviceModel = device.deviceModel();
  m.operatingSystem = device.operatingSystem();
  m.language = EnglishLanguageName(LanguageHelper::GetLanguageCode());
  m.dayCount = DataManager::day_count;
  // The gold owned, not the amount the counter is showing at the moment.
  m.gold = DataManager::UserGold;
  // The count first: its read applies the daily reset, which also moves the date.
  m.rewardWatchCount = DataManager::reward_watch_count;
  m.rewardWatchDate = DataManager::reward_watch_date;
  m.rewardMaxCount = DataManager::RewardMaxCount;
  m.synchronised = TimeServer::succeeded;
  m.transferCode = DataManager::transferCode.Get();
  m.analyticsId = AnalyticsManager::id();
  return m;
}

std::string ContactMail::Body() const {
  const DateTime& d = rewardWatchDate;
  // The blank lines at the top leave the player room to write above the details.
  std::string body = "\n\n-----------------\n";
  body += "AppVer      : " + appVersion + "\n";
  body += "Device   : " + deviceModel + "\n";
  body += "OS       : " + operatingSystem + "\n";
  body += "Language : " + language + "\n";
  // Day 12, 3400 gold, last reward on 5 March at 09 h, 2 of 5 watched and time synchronised gives
  // "12,3400,030509,2/5,Y". Year and minutes are left out.
  body += "Status : " + std::to_string(dayCount) + "," + std::to_string(gold) + "," + TwoDigits(d.Month()) +
          TwoDigits(d.Day()) + TwoDigits(d.Hour()) + "," + std::to_string(rewardWatchCount) + "/" +
          std::to_string(rewardMaxCount) + "," + (synchronised ? "Y" : "N") + "\n";
  body += "ID : " + transferCode + "/" + analyticsId + "\n";
  body += "-----------------\n\n";
  return body;
}

std::string ContactMail::Link() const {
  // The address goes in as it stands, so the setting must already be fit for a link. Subject and
  // body are encoded because a raw "&" in them would start a new field and cut the text short.
  return "mailto:" + address + "?subject=" + PercentEncode(subject) + "&body=" + PercentEncode(Body());
}

std::string ContactMail::PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Three characters for each byte is the worst case, so the string doesn't have to grow in the
  // loop.
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    // A plain char may be signed: a UTF-8 byte such as 0xE3 would turn negative, and the shift
    // below would index outside the hex table.
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += ch;
    } else {
      out += '%';
      // High half first: a space, 0x20, becomes "%20", and a two-byte letter such as 0xC3 0xA9
      // becomes "%C3%A9".
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}
