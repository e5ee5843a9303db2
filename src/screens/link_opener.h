#pragma once
// LinkOpener: opens a page or a mail link for the player, and says so when nothing on the device can open
// it (a short message with the address, so the player can go there by hand).
#include <string>

class LinkOpener {
 public:
  // False when the link could not be opened (the message is then shown, unless a popup is up).
  static bool Open(const std::string& url);
  static void ShowNotOpened(const std::string& url);
};
