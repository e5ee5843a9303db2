#pragma once
// ContactMail: the support mail the settings screen opens, as a mailto: link with a prepared subject and a
// body that tells support which build, device and tank state the player writes about.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/date_time.h"

struct ContactMail {
  std::string address;
  std::string subject;
  std::string appVersion;
  std::string deviceModel;
  std::string operatingSystem;
  std::string language;  // the device's language in English ("Japanese")
  int32_t dayCount = 1;
  int32_t gold = 0;
  DateTime rewardWatchDate;
  int32_t rewardWatchCount = 0;
  int32_t rewardMaxCount = 0;
  bool synchronised = false;
  std::string transferCode;
  std::string analyticsId;

  // The game's current state and the device's details.
  static ContactMail FromGame();

  std::string Body() const;
  // "mailto:" address "?subject=" ... "&body=" ..., both percent-encoded.
  std::string Link() const;

  // RFC 3986: every byte except the unreserved ALPHA / DIGIT / "-" / "." / "_" / "~" as %XX (upper case).
  static std::string PercentEncode(std::string_view text);
  // The English name of a language code as LanguageHelper gives it ("ja" -> "Japanese"); the code itself
  // when it is not known.
  static std::string EnglishLanguageName(std::string_view code);
};
