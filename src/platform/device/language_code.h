#pragma once
// The device's system language as the short code the game and its analytics report ("ja", "en", "fr",
// "zh-Hant"...): "en" when it is unknown.
#include <string>
#include <string_view>

std::string DeviceLanguageCode();
// The same mapping for one locale name as the environment spells it ("ja_JP.UTF-8", "zh_TW", "pt-BR", "C").
std::string LanguageCodeFor(std::string_view systemLanguage);
