#include "screens/link_opener.h"

#include "platform/device/device.h"
#include "screens/popup_window.h"
#include "screens/ui_manager.h"
#include "text/composite_format.h"
#include "text/language_helper.h"

bool LinkOpener::Open(const std::string& url) {
  if (Device::Get().OpenURL(url)) return true;
  ShowNotOpened(url);
  return false;
}

void LinkOpener::ShowNotOpened(const std::string& url) {
  if (PopupWindow::isActive()) return;
  // A mail link is shown by its address only: its body is for the mail program, not for the screen.
  std::string shown = url;
  if (shown.rfind("mailto:", 0) == 0)
    shown = shown.substr(7, shown.find('?') == std::string::npos ? std::string::npos : shown.find('?') - 7);
  UIManager::ShowMessage(CompositeFormat::Format(LanguageHelper::GetText(TextType::LinkNotOpened), shown), 0, PopupWindow::DEFAULT_HEIGHT,
                         nullptr);
}
