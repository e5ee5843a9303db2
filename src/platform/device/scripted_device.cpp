#include "platform/device/scripted_device.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "core/bounded_file.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace {
constexpr double MAX_SCRIPT_SECONDS = 1e7;  // about four months of play
constexpr double MAX_COORDINATE = 1e6;

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

// One line cut into words, with where each ends, so click and type can take the raw text after a word.
struct Words {
  std::vector<std::string_view> words;
  std::vector<size_t> ends;  // where each word ends in the line
};

Words Split(std::string_view line) {
  Words w;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && Blank(line[i])) ++i;
    if (i == line.size()) break;
    const size_t start = i;
    while (i < line.size() && !Blank(line[i])) ++i;
    w.words.push_back(line.substr(start, i - start));
    w.ends.push_back(i);
  }
  return w;
}

bool Number(std::string_view word, double lo, double hi, double& out) {
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && ptr == word.data() + word.size() && std::isfinite(out) && out >= lo && out <= hi;
}
}  // namespace

bool ScriptedDevice::ParseScript(const std::string& text, std::vector<Event>& events, std::string& error) {
  events.clear();
  size_t number = 0;
  for (size_t begin = 0; begin < text.size();) {
    ++number;
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + begin, end - begin);
    begin = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CRLF
    const auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + why;
      events.clear();
      return false;
    };
    for (char c : line) {
      if (c == '\r') return fail("a carriage return inside the line (end lines with LF or CRLF)");
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return fail("a control character");
    }
    // A comment runs from a '#' that starts a word to the end of the line.
    Words w = Split(line);
    for (size_t i = 0; i < w.words.size(); ++i) {
      if (w.words[i].front() == '#') {
        line = line.substr(0, w.ends[i] - w.words[i].size());
        w.words.resize(i);
        w.ends.resize(i);
        break;
      }
    }
    if (w.words.empty()) continue;
    Event e;
    if (w.words.size() < 2 || w.words[0] != "at" || !Number(w.words[1], 0, MAX_SCRIPT_SECONDS, e.at))
      return fail("expected 'at SECONDS EVENT' with SECONDS from 0 to 1e7");
    if (w.words.size() < 3) return fail("missing event after the time");
    e.kind = std::string(w.words[2]);
    const size_t args = w.words.size() - 3;
    const auto arg = [&](size_t i, double lo, double hi, float& out) {
      double v = 0;
      if (!Number(w.words[3 + i], lo, hi, v)) return false;
      out = static_cast<float>(v);
      return true;
    };
    bool ok = true;
    size_t want = 0;
    if (e.kind == "tap") {
      want = 2;
      ok = args == want && arg(0, -MAX_COORDINATE, MAX_COORDINATE, e.x) && arg(1, -MAX_COORDINATE, MAX_COORDINATE, e.y);
    } else if (e.kind == "press") {
      want = 3;
      ok = args == want && arg(0, -MAX_COORDINATE, MAX_COORDINATE, e.x) &&
           arg(1, -MAX_COORDINATE, MAX_COORDINATE, e.y) && arg(2, 0, MAX_SCRIPT_SECONDS, e.hold);
    } else if (e.kind == "resize") {
      want = 2;
      ok = args == want && arg(0, 64, 8192, e.x) && arg(1, 64, 8192, e.y);
    } else if (e.kind == "click" || e.kind == "type") {
      // The text is the rest of the line as written, blanks inside it included.
      std::string_view rest = line.substr(w.ends[2]);
      while (!rest.empty() && Blank(rest.front())) rest.remove_prefix(1);
      while (!rest.empty() && Blank(rest.back())) rest.remove_suffix(1);
      e.text = std::string(rest);
      want = args;
      ok = e.kind == "type" || !e.text.empty();
    } else if (e.kind != "back" && e.kind != "background" && e.kind != "foreground") {
      return fail("unknown event '" + e.kind + "'");
    }
    if (args > want) return fail("unexpected '" + std::string(w.words[3 + want]) + "' after '" + e.kind + "'");
    if (!ok) return fail("bad arguments for '" + e.kind + "'");
    events.push_back(std::move(e));
  }
  return true;
}

bool ScriptedDevice::LoadScript(const std::string& text, std::string& error) {
  std::vector<Event> parsed;
  if (!ParseScript(text, parsed, error)) return false;
  for (auto& e : parsed) Schedule(std::move(e));
  return true;
}

bool ScriptedDevice::LoadScriptFile(const std::string& path, std::string& error) {
  std::string text;
  if (ReadBoundedFile(path, MAX_SCRIPT_BYTES, text, error) != FileRead::Ok) {
    error = "cannot read " + path + " (" + error + ")";
    return false;
  }
  return LoadScript(text, error);
}

void ScriptedDevice::Schedule(Event e) {
  // After every event of the same time; a script in time order appends in constant time.
  const double at = e.at;
  events_.emplace_hint(events_.upper_bound(at), at, std::move(e));
}

Vector2 ScriptedDevice::ToRender(float x, float y) const {
  const float s = Screen::renderScale();
  return {x * s, (static_cast<float>(Screen::nativeHeight()) - y) * s};
}

void ScriptedDevice::PointerDown(float x, float y) {
  Input::PointerDown(ToRender(x, y));
}
void ScriptedDevice::PointerUp(float x, float y) {
  Input::PointerUp(ToRender(x, y));
}
void ScriptedDevice::SetWindowSize(int width, int height) {
  Screen::SetNative(width, height, Screen::dpi());
  Screen::SetOrientation(width < height ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft);
}

void ScriptedDevice::Fire(const Event& e) {
  if (e.kind == "tap") {
    PointerDown(e.x, e.y);
    Schedule({e.at, "release", e.x, e.y, 0, ""});
  } else if (e.kind == "press") {
    PointerDown(e.x, e.y);
    Schedule({e.at + e.hold, "release", e.x, e.y, 0, ""});
  } else if (e.kind == "release") {
    PointerUp(e.x, e.y);
  } else if (e.kind == "back") {
    Input::BackKey();
  } else if (e.kind == "click") {
    if (!clickHandler_ || !clickHandler_(e.text)) Debug::LogWarning("input script: nothing to click at " + e.text);
  } else if (e.kind == "background") {
    if (app_) app_->SetPaused(true);
  } else if (e.kind == "foreground") {
    if (app_) app_->SetPaused(false);
  } else if (e.kind == "resize") {
    SetWindowSize(static_cast<int>(e.x), static_cast<int>(e.y));
  } else if (e.kind == "type") {
    Input::TypeText(e.text);
  }
}

void ScriptedDevice::BeginFrame() {
  const double now = Time::realtimeSinceStartup();
  // A release scheduled for this frame waits one frame after its press, so each tap spans two frames.
  bool pressedThisFrame = false;
  while (!events_.empty() && events_.begin()->first <= now + 1e-9) {
    if (events_.begin()->second.kind == "release" && pressedThisFrame) break;
    Event e = std::move(events_.begin()->second);
    events_.erase(events_.begin());
    if (e.kind == "tap" || e.kind == "press") pressedThisFrame = true;
    Fire(e);
  }
}

std::string ScriptedDevice::systemLanguage() const {
  return language_ ? *language_ : Device::systemLanguage();
}

NetworkReachability ScriptedDevice::internetReachability() const {
  return reachability_ ? *reachability_ : Device::internetReachability();
}

bool ScriptedDevice::OpenURL(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Debug::LogWarning("OpenURL refused: only https: and mailto: addresses are opened");
    return false;
  }
  if (noLinkHandler_) return false;
  urls_.push_back(url);
  Debug::Log("OpenURL " + url);
  return true;
}
