// The SDL desktop device on SDL's off-screen video driver (EGL on Mesa, no X needed): window shape,
// orientation, pointer, back key, background and foreground, screen saver, battery override, safe area.
#include "platform/device/sdl_device.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/engine/application.h"
#include "platform/engine/input.h"
#include "platform/engine/screen.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

// Mesa's EGL driver keeps allocations until it is unloaded, and then LeakSanitizer cannot name the
// module they came from, so no suppression can match them. Leak checks of our own code run in the
// headless test binaries.
extern "C" const char* __lsan_default_options() {
  return "detect_leaks=0";
}

namespace {

class SdlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    device = std::make_unique<SdlDevice>(&app.app());
    std::string error;
    ASSERT_TRUE(device->Open({540, 960, "test", true}, error)) << error;
    Screen::SetResolution(640, 1138, false);
    app.app().AddBackend(device.get());
  }
  void TearDown() override { device.reset(); }

  void Push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  void PushWindow(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = SDL_GetWindowID(device->window());
    Push(e);
  }
  void PushButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.which = 0;
    Push(e);
  }

  TestApp app;
  std::unique_ptr<SdlDevice> device;
};

TEST_F(SdlDeviceTest, WindowShapeIsTheScreenAndItsOrientation) {
  EXPECT_EQ(Screen::nativeWidth(), 540);
  EXPECT_EQ(Screen::nativeHeight(), 960);
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 640, 1138}));  // no insets on the desktop
  SDL_SetWindowSize(device->window(), 960, 540);
  PushWindow(SDL_WINDOWEVENT_SIZE_CHANGED);
  app.Step();
  EXPECT_EQ(Screen::nativeWidth(), 960);
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(Screen::width(), 1138);  // a rotation keeps the render scale
  EXPECT_EQ(Screen::height(), 640);
  device->SetSafeAreaInsets(30, 0, 0, 20);
  const Rect safe = Screen::safeArea();
  EXPECT_NEAR(safe.x, 30 * Screen::renderScale(), 1e-3);
  EXPECT_NEAR(safe.y, 20 * Screen::renderScale(), 1e-3);
  EXPECT_NEAR(safe.xMax(), Screen::width(), 0.5);
}

TEST_F(SdlDeviceTest, MouseIsThePointerInRenderPixelsFromTheBottomLeftAndEscapeIsBack) {
  PushButton(SDL_MOUSEBUTTONDOWN, 270, 240);
  app.Step();
  EXPECT_TRUE(Input::GetPointerDown());
  EXPECT_NEAR(Input::pointerPosition().x, 320, 1);
  EXPECT_NEAR(Input::pointerPosition().y, 1138 * 0.75, 1);
  PushButton(SDL_MOUSEBUTTONUP, 270, 240);
  app.Step();
  EXPECT_TRUE(Input::GetPointerUp());
  for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    Push(e);
    app.Step();
    EXPECT_TRUE(Input::GetBackKeyDown());
    app.Step();
    EXPECT_FALSE(Input::GetBackKeyDown());
  }
}

TEST_F(SdlDeviceTest, OnlyTheFirstTouchDrivesThePointer) {
  auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  };
  finger(SDL_FINGERDOWN, 5, 0.5f, 0.25f);
  app.Step();
  EXPECT_TRUE(Input::GetPointerDown());
  EXPECT_NEAR(Input::pointerPosition().x, 320, 1);
  EXPECT_NEAR(Input::pointerPosition().y, 1138 * 0.75, 1);
  finger(SDL_FINGERDOWN, 6, 0.1f, 0.9f);  // a second finger is ignored
  finger(SDL_FINGERUP, 6, 0.1f, 0.9f);
  app.Step();
  EXPECT_FALSE(Input::GetPointerDown());
  EXPECT_FALSE(Input::GetPointerUp());
  EXPECT_TRUE(Input::GetPointer());
  finger(SDL_FINGERUP, 5, 0.25f, 0.5f);
  app.Step();
  EXPECT_TRUE(Input::GetPointerUp());
  EXPECT_NEAR(Input::pointerPosition().x, 160, 1);
  // The next touch may be any finger.
  finger(SDL_FINGERDOWN, 6, 0.5f, 0.5f);
  app.Step();
  EXPECT_TRUE(Input::GetPointerDown());
}

TEST_F(SdlDeviceTest, MinimiseIsBackgroundRestoreIsForegroundFocusLossIsNeither) {
  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  app.Step();
  EXPECT_FALSE(app.app().paused());
  PushWindow(SDL_WINDOWEVENT_MINIMIZED);
  app.Step();
  EXPECT_TRUE(app.app().paused());
  PushWindow(SDL_WINDOWEVENT_RESTORED);
  app.Step();
  EXPECT_FALSE(app.app().paused());
}

TEST_F(SdlDeviceTest, SleepBatteryAndQuit) {
  EXPECT_TRUE(device->screenSaverEnabled()) << "an open window leaves the screen saver to the desktop";
  device->ApplySleepTimeout(Screen::NeverSleep);
  EXPECT_FALSE(device->screenSaverEnabled());
  device->ApplySleepTimeout(Screen::SystemSetting);
  EXPECT_TRUE(device->screenSaverEnabled());
  // Whatever SDL reports here, the level is -1 or within 0-1.
  const float level = device->batteryLevel();
  EXPECT_TRUE(level == -1.f || (level >= 0 && level <= 1));
  device->OverrideBattery(0.375f, BatteryStatus::Charging);
  EXPECT_FLOAT_EQ(device->batteryLevel(), 0.375f);
  EXPECT_EQ(device->batteryStatus(), BatteryStatus::Charging);
  EXPECT_FALSE(device->operatingSystem().empty());
  SDL_Event e{};
  e.type = SDL_QUIT;
  Push(e);
  app.Step();
  EXPECT_TRUE(Application::quitRequested());
}

}  // namespace

namespace {
// A stand-in xdg-open that writes its argument count and arguments, one a line, next to itself.
// A desktop's xdg-open that writes down its arguments, and an xdg-mime that names a program for links
// (`handler`) or none.
class FakeXdgOpen {
 public:
  explicit FakeXdgOpen(const std::string& handler = "browser.desktop")
      : oldPath_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    WriteFile(dir_.File("xdg-open"),
              "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
              "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
    WriteFile(dir_.File("xdg-mime"),
              "#!/bin/sh\n[ \"$3\" = x-scheme-handler/https ] && echo " + handler + "\nexit 0\n");
    std::filesystem::permissions(dir_.File("xdg-open"), std::filesystem::perms::owner_all);
    std::filesystem::permissions(dir_.File("xdg-mime"), std::filesystem::perms::owner_all);
    setenv("PATH", (dir_.path() + ":" + oldPath_).c_str(), 1);
  }
  ~FakeXdgOpen() { setenv("PATH", oldPath_.c_str(), 1); }
  // What the program got, once it has run (empty after a few seconds without it).
  std::string Args() {
    for (int i = 0; i < 300 && !std::filesystem::exists(dir_.File("args.txt")); ++i) usleep(10000);
    return std::filesystem::exists(dir_.File("args.txt")) ? ReadFile(dir_.File("args.txt")) : "";
  }
  bool ran() const { return std::filesystem::exists(dir_.File("args.txt")); }
  std::string Dir() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::string oldPath_;
};
}  // namespace

TEST_F(SdlDeviceTest, LinksGoToXdgOpenAsOneArgumentAndOnlyHttpsOrMail) {
  FakeXdgOpen fake;
  // Shell syntax in an address stays text: the program is started with an argument vector.
  const std::string url = "https://example.org/a?q=$(touch${IFS}/tmp/pondrel-x)&b='c'";
  EXPECT_TRUE(device->OpenURL(url));
  EXPECT_EQ(fake.Args(), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists("/tmp/pondrel-x"));
  FakeXdgOpen other;
  // Refused before anything is started: every start is logged first, and this one was not.
  EXPECT_FALSE(device->OpenURL("file:///etc/passwd"));
  EXPECT_TRUE(app.Logged("OpenURL refused"));
  EXPECT_FALSE(app.Logged("OpenURL file:"));
  EXPECT_FALSE(other.ran());
}

// xdg-open runs detached and reports nothing back: a desktop with no program for the link (no default, no
// browser to fall back to) is found out before, so the game can tell the player.
TEST_F(SdlDeviceTest, ALinkThatNoProgramOpensFails) {
  if (std::getenv("BROWSER")) GTEST_SKIP() << "a browser is set for this session";
  FakeXdgOpen none("");
  const std::string oldPath = std::getenv("PATH");
  setenv("PATH", (std::filesystem::path(none.Dir()).string() + ":/bin").c_str(), 1);  // no browser either
  EXPECT_FALSE(device->OpenURL("https://example.org/page"));
  usleep(200000);
  EXPECT_FALSE(none.ran());
  setenv("PATH", oldPath.c_str(), 1);
}

namespace {
TEST_F(SdlDeviceTest, DoubleClickLastsOneFrame) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  e.button.y = 100;
  e.button.clicks = 1;
  Push(e);
  app.Step();
  EXPECT_FALSE(device->doubleClicked());
  e.button.clicks = 2;
  Push(e);
  app.Step();
  EXPECT_TRUE(device->doubleClicked());
  app.Step();
  EXPECT_FALSE(device->doubleClicked());
}
}  // namespace
