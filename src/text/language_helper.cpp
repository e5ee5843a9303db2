#include "text/language_helper.h"

#include "platform/device/device.h"

std::string LanguageHelper::GetLanguageCode() {
  const std::string sys = Device::Get().systemLanguage();
  return sys.rfind("ja", 0) == 0 ? "ja" : "en";
}
