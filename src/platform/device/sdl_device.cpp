/*
 * Runs a desktop window through SDL and translates between its world and the engine's. Open must
 * succeed first: it starts SDL, creates the window and the GL context, and fills in the sizes that
 * the coordinate conversions divide by. After that BeginFrame drains the event queue once a frame,
 * passing pointer, key and text events to Input and window events to the App's pause state and to
 * UpdateScreen. UpdateScreen is the one place that copies the window's size into Screen, and it
 * also remembers the last windowed geometry, which geometry() hands out for the next start.
 */
#include "platform/device/sdl_device.h"

#include <SDL.h>
#include <sys/utsname.h>

#include "platform/device/key_map.h"
#include "platform/device/url_handlers.h"
#include "platform/engine/application.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/screen.h"


SdlDevice::SdlDevice(App* app) : app_(app) {}

SdlDevice::~SdlDevice() {
  // Teardown runs in reverse order of creation, the context before its window and the video
  // subsystem last. Each step has its own check because Open can fail halfway and leave only some
  // of them to release.
  if (gl_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gl_));
  if (window_) SDL_DestroyWindow(window_);
  if (sdlInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlDevice::Open(const WindowDef& def, std::string& error) {
  PONDREL_ASSERT(!window_, "SdlDevice::Open was called twice; one device owns one window.");
  // Touch and mouse stay apart: a touch must not also arrive as a synthetic click.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // On Android the back button then arrives as the key SDLK_AC_BACK, which BeginFrame handles,
  // instead of leaving the app.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // A fullscreen window stays up when another window takes the focus; minimising would also pause
  // the game.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // SDL would keep the screen saver off for as long as the window is open; only NeverSleep may do that.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The hints are set before this call because SDL decides about the screen saver while the video
  // subsystem starts.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("SDL: ") + SDL_GetError();
    return false;
  }
  // Set as soon as SDL runs, so the destructor shuts it down even if the window or the context
  // fails below.
  sdlInit_ = true;
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the 3D scene has its own off-screen depth buffer
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (def.hidden) flags |= SDL_WINDOW_HIDDEN;
  // A new window's position is its frame's: the window manager puts the frame's corner there.
  const PixelRect placed = WindowPlacement::Place(def.width, def.height, def.hasPosition, def.x, def.y,
                                                  usableDisplays(), WindowPlacement::kAssumedFrame);
  if (def.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(def.title.c_str(), placed.x, placed.y, placed.w, placed.h, flags);
  if (!window_) {
    error = std::string("SDL window: ") + SDL_GetError();
    return false;
  }
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(gl_));
  SDL_GL_SetSwapInterval(0);  // frames are paced by the App at the target frame rate
  SDL_StopTextInput();
  // Seeds the windowed geometry, because UpdateScreen leaves it alone while the window is
  // fullscreen. The size kept is the fitted one, not the one asked for.
  windowed_ = def;
  windowed_.width = placed.w;
  windowed_.height = placed.h;
  windowed_.fullscreen = false;
  // The frame may still be unknown here and count as zero; the first move event in BeginFrame
  // repeats the fit with the measured frame.
  if (!def.fullscreen) KeepFrameOnDisplay();
  UpdateScreen();
  return true;
}

SdlDevice::WindowDef SdlDevice::geometry() const {
  WindowDef g = windowed_;
  // Saved as the frame's position, the kind a new window opens at.
  const FrameExtents f = frameExtents();
  // SDL reports the client area's corner: at (101, 137) with a frame of 1 on the left and 37 on
  // top, the saved position is (100, 100). Without this step the window would creep by the frame's
  // size at each restart.
  g.x -= f.left;
  g.y -= f.top;
  g.hasPosition = true;
  g.fullscreen = fullscreen();
  return g;
}


bool SdlDevice::fullscreen() const {
  // The desktop flag consists of several bits and shares one with SDL_WINDOW_FULLSCREEN, so the
  // whole mask is compared; a non-zero test would also accept the other fullscreen mode.
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlDevice::ToggleFullscreen() {
  if (!window_) return;
  const bool on = !fullscreen();
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Debug::LogWarning(std::string("Fullscreen: ") + SDL_GetError());
    return;
  }
  UpdateScreen();
  exposed_ = true;
}

std::string SdlDevice::glRenderer() const {
  return SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
}

void SdlDevice::UpdateScreen() {
  SDL_GetWindowSize(window_, &windowW_, &windowH_);
  const Uint32 flags = SDL_GetWindowFlags(window_);
  // Remembers size and position only for a plain window. A fullscreen, minimised or maximised one
  // would overwrite the geometry the next start should return to.
  if (!(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) && windowW_ > 0 &&
      windowH_ > 0) {
    windowed_.width = windowW_;
    windowed_.height = windowH_;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  }
  // On a HiDPI display the drawable has more pixels than the window has points. Screen gets the
  // pixels, while events are converted from the points.
  SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
  // Screen keeps its last usable size, so nothing is laid out for an empty window.
  if (windowW_ <= 0 || windowH_ <= 0 || drawableW_ <= 0 || drawableH_ <= 0) return;  // minimised
  Screen::SetNative(drawableW_, drawableH_);
  Screen::SetOrientation(drawableW_ < drawableH_ ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft);
  const float l = insets_[0], r = insets_[1], t = insets_[2], b = insets_[3];
  if (l == 0 && r == 0 && t == 0 && b == 0) {
    Screen::SetNativeSafeArea({});
  } else {
    // The origin is at the bottom left, so the bottom inset becomes y. A 1080x1920 drawable with
    // 100 on top and 50 below gives (0, 50, 1080, 1770).
    Screen::SetNativeSafeArea({l, b, drawableW_ - l - r, drawableH_ - t - b});
  }
}

void SdlDevice::SetSafeAreaInsets(float left, float right, float top, float bottom) {
  insets_[0] = left;
  insets_[1] = right;
  insets_[2] = top;
  insets_[3] = bottom;
  // Insets set before Open are just stored; the UpdateScreen call at the end of Open applies them.
  if (window_) UpdateScreen();
}

Vector2 SdlDevice::ToRender(float x, float y) const {
  // For a 540x960 window rendered at 1080x1920 both factors are 2, and the point (100, 200)
  // becomes (200, 1520), since y is counted from the bottom. The factor 1 avoids dividing by zero
  // before the size is known.
  const float sx = windowW_ > 0 ? static_cast<float>(Screen::width()) / windowW_ : 1.f;
  const float sy = windowH_ > 0 ? static_cast<float>(Screen::height()) / windowH_ : 1.f;
  return {x * sx, (windowH_ - y) * sy};
}

void SdlDevice::BeginFrame() {
  // Cleared before polling, so a double click is reported for one frame.
  doubleClicked_ = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: Application::Quit(0); break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
          Input::PointerDown(ToRender(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
          if (e.button.clicks == 2) doubleClicked_ = true;
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
          Input::PointerUp(ToRender(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
          Input::PointerMove(ToRender(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        }
        break;
      case SDL_MOUSEWHEEL: Input::Scroll(static_cast<float>(e.wheel.y)); break;
      case SDL_FINGERDOWN:
        // The first finger down claims the pointer, and others are ignored until it lifts. Finger
        // positions run from 0 to 1 across the window, so 0.5 in a window 540 wide is point 270.
        if (fingerId_ < 0) {
          fingerId_ = static_cast<long long>(e.tfinger.fingerId);
          Input::PointerDown(ToRender(e.tfinger.x * windowW_, e.tfinger.y * windowH_));
        }
        break;
      case SDL_FINGERMOTION:
        if (static_cast<long long>(e.tfinger.fingerId) == fingerId_) {
          Input::PointerMove(ToRender(e.tfinger.x * windowW_, e.tfinger.y * windowH_));
        }
        break;
      case SDL_FINGERUP:
        if (static_cast<long long>(e.tfinger.fingerId) == fingerId_) {
          Input::PointerUp(ToRender(e.tfinger.x * windowW_, e.tfinger.y * windowH_));
          fingerId_ = -1;
        }
        break;
      case SDL_KEYDOWN: {
        const SDL_Keycode key = e.key.keysym.sym;
        // Holding the key down gives one back step, not a series that would close screen after
        // screen.
        if (!e.key.repeat && (key == SDLK_ESCAPE || key == SDLK_AC_BACK)) Input::BackKey();
        if (!e.key.repeat && key == SDLK_F11) ToggleFullscreen();
        // Focus keys repeat when held; Enter, Space and F press once.
        const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        // Picks the name KeyMap knows for this key, or null for a key it doesn't handle. Escape is
        // absent because it went to Input above, and Ctrl+F does not count as F.
        const char* name = key == SDLK_TAB      ? (shift ? "shift+tab" : "tab")
                           : key == SDLK_UP     ? "up"
                           : key == SDLK_DOWN   ? "down"
                           : key == SDLK_LEFT   ? "left"
                           : key == SDLK_RIGHT  ? "right"
                           : !e.key.repeat && (key == SDLK_RETURN || key == SDLK_KP_ENTER) ? "enter"
                           : !e.key.repeat && key == SDLK_SPACE ? "space"
                           : !e.key.repeat && key == SDLK_f && !(e.key.keysym.mod & KMOD_CTRL) ? "f"
                                                                                                : nullptr;
        // Typing into a field keeps its keys: Space and F are text there, Enter ends the edit.
        if (name && !(SDL_IsTextInputActive() && std::string(name) != "tab" && std::string(name) != "shift+tab"))
          KeyMap::Press(name);
        // Editing keys reach a focused input field as control characters in the typed text.
        if (key == SDLK_BACKSPACE) Input::TypeText("\b");
        // Sent in addition to the "enter" press above, which is held back during text input; this
        // is how a field learns that the edit ends.
        if (!e.key.repeat && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) Input::TypeText("\r");
        if (!e.key.repeat && key == SDLK_v && (e.key.keysym.mod & KMOD_CTRL)) Input::TypeText("\x16");
        break;
      }
      case SDL_TEXTINPUT:
        // Committed text replaces what the input method was composing, so the composition is
        // cleared with it.
        Input::TypeText(e.text.text);
        Input::SetComposition("");
        break;
      case SDL_TEXTEDITING: Input::SetComposition(e.edit.text); break;
      case SDL_APP_WILLENTERBACKGROUND:
        if (app_ && !app_->paused()) app_->SetPaused(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        if (app_ && app_->paused()) app_->SetPaused(false);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            UpdateScreen();
            exposed_ = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            exposed_ = true;
            hidden_ = false;
            break;
          case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
          case SDL_WINDOWEVENT_MOVED:
            // The first move is the window manager framing the new window: now its frame can be measured.
            if (!settled_ && !fullscreen()) {
              // Set before the fit, which may move the window and so raise another move event. The
              // fit therefore runs once here, and later drags by the user are left alone.
              settled_ = true;
              KeepFrameOnDisplay();
            }
            UpdateScreen();
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            // Only minimising sends the app to the background: an unfocused window stays a desk clock.
            minimised_ = true;
            if (app_ && !app_->paused()) app_->SetPaused(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_SHOWN:
            // These events also come to windows that were never minimised, so the app resumes only
            // if minimising had paused it.
            if (minimised_ && app_ && app_->paused()) app_->SetPaused(false);
            minimised_ = false;
            hidden_ = false;
            exposed_ = true;
            UpdateScreen();
            break;
          default: break;
        }
        break;
      default: break;
    }
  }
}

void SdlDevice::WaitForEvent(double seconds) {
  if (!sdlInit_ || seconds <= 0) return;
  // Rounds down to whole milliseconds: 0.0169 s waits 16 ms, and anything under 1 ms does not
  // wait.
  SDL_WaitEventTimeout(nullptr, static_cast<int>(seconds * 1000));
}

void SdlDevice::SetSwapInterval(int interval) {
  if (window_) SDL_GL_SetSwapInterval(interval);
}

void SdlDevice::Present() {
  if (window_) SDL_GL_SwapWindow(window_);
}

float SdlDevice::batteryLevel() const {
  if (batteryOverride_) return *batteryOverride_;
  int percent = -1;
  const SDL_PowerState state = SDL_GetPowerInfo(nullptr, &percent);
  // -1 stands for no battery or an unknown charge; otherwise 57 percent becomes 0.57.
  if (state == SDL_POWERSTATE_NO_BATTERY || percent < 0) return -1.f;
  return static_cast<float>(percent) / 100.f;
}

BatteryStatus SdlDevice::batteryStatus() const {
  if (batteryOverride_) return batteryStatusOverride_;
  switch (SDL_GetPowerInfo(nullptr, nullptr)) {
    case SDL_POWERSTATE_ON_BATTERY: return BatteryStatus::Discharging;
    case SDL_POWERSTATE_CHARGING: return BatteryStatus::Charging;
    case SDL_POWERSTATE_CHARGED: return BatteryStatus::Full;
    case SDL_POWERSTATE_NO_BATTERY: return BatteryStatus::NotCharging;
    default: return BatteryStatus::Unknown;
  }
}

void SdlDevice::OverrideBattery(std::optional<float> level, BatteryStatus status) {
  batteryOverride_ = level;
  batteryStatusOverride_ = status;
}

std::string SdlDevice::operatingSystem() const {
  utsname u{};
  const std::string platform = SDL_GetPlatform();
  if (uname(&u) != 0) return platform;
  return platform + " " + u.release;
}

std::string SdlDevice::systemLanguage() const {
  // The environment first (what the user set for this program), then SDL's idea of the system locale.
  std::string env = Device::systemLanguage();
  // "C.UTF-8" and its kin name no language either, so they fall through to SDL like a plain "C".
  if (!env.empty() && env != "C" && env != "POSIX" && env.rfind("C.", 0) != 0) return env;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    std::string out;
    if (locales[0].language) {
      // Joined as the environment would spell it, "pt" and "BR" giving "pt_BR". The strings are
      // copied because they belong to the list freed below.
      out = locales[0].language;
      if (locales[0].country) out += std::string("_") + locales[0].country;
    }
    SDL_free(locales);
    if (!out.empty()) return out;
  }
  return env;
}

void SdlDevice::ApplySleepTimeout(int timeout) {
  if (timeout == Screen::NeverSleep) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

bool SdlDevice::screenSaverEnabled() const {
  return SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

std::string SdlDevice::GetClipboard() const {
  // Until SDL runs, the clipboard is the program's own copy, which SetClipboard keeps up to date
  // in either case.
  if (!sdlInit_) return clipboard_;
  char* text = SDL_GetClipboardText();
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

void SdlDevice::SetClipboard(const std::string& text) {
  clipboard_ = text;
  if (sdlInit_ && SDL_SetClipboardText(text.c_str()) != 0) {
    Debug::LogWarning(std::string("Clipboard: ") + SDL_GetError());
  }
}

bool SdlDevice::OpenURL(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Debug::LogWarning("OpenURL refused: only https: and mailto: addresses are opened");
    return false;
  }
  if (!UrlHandlers::CanOpen(url)) {
    // Only the part before the colon is logged, "mailto" for a mail, which keeps its address and
    // body out.
    Debug::LogWarning("OpenURL: no program on this desktop opens " + url.substr(0, url.find(':')) + " links");
    return false;
  }
  // SDL starts xdg-open with the address as its one argument (no shell), so it is never parsed as a command.
  // A contact mail carries the player's transfer code in its body: never in the log.
  Debug::Log("OpenURL " + (url.rfind("mailto:", 0) == 0 ? std::string("mailto: (the contact mail)") : url));
  if (SDL_OpenURL(url.c_str()) != 0) {
    Debug::LogWarning(std::string("OpenURL failed: ") + SDL_GetError());
    return false;
  }
  return true;
}

void SdlDevice::StartTextInput(const Rect& area) {
  // Rect is in render pixels from the bottom-left; SDL wants window points from the top-left.
  const float sx = Screen::width() > 0 ? static_cast<float>(windowW_) / Screen::width() : 1.f;
  // The reverse of ToRender. With a 960-point window rendered at 1920, an area at y 200 with
  // height 100 has its top edge at 300, so its rectangle starts at 960 - 150 = 810 and is 50 high.
  const float sy = Screen::height() > 0 ? static_cast<float>(windowH_) / Screen::height() : 1.f;
  SDL_Rect r{static_cast<int>(area.x * sx), static_cast<int>(windowH_ - (area.y + area.height) * sy),
             static_cast<int>(area.width * sx), static_cast<int>(area.height * sy)};
  SDL_SetTextInputRect(&r);
  SDL_StartTextInput();
}

void SdlDevice::StopTextInput() {
  SDL_StopTextInput();
}

void SdlDevice::ResizeWindow(int width, int height) {
  if (!window_) return;
  // Leaves fullscreen first, since the new size is meant for the ordinary window.
  if (fullscreen()) ToggleFullscreen();
  SDL_SetWindowSize(window_, width, height);
  UpdateScreen();
  exposed_ = true;
}

void SdlDevice::BringToFront() {
  if (!window_) return;
  SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
}
