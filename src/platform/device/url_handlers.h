#pragma once
// UrlHandlers: whether the desktop has a program for a web page or a mail link. xdg-open reports no failure
// back through SDL (it runs detached), so without this check a link that nothing opens would look opened.
// A program counts when xdg-mime names a default for the address's scheme, or when xdg-open would fall back
// to a browser ($BROWSER, or one of the usual browsers on PATH).
#include <string>

class UrlHandlers {
 public:
  static bool CanOpen(const std::string& url);
  // A program name on PATH (an executable file in one of its folders).
  static bool OnPath(const std::string& program);

 private:
  // What `xdg-mime query default x-scheme-handler/<scheme>` prints, trimmed; empty when it fails.
  static std::string DefaultFor(const std::string& scheme);
};
