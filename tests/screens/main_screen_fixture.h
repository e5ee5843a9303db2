#pragma once
// The whole main screen headless: a camera looking into the tank along +z, the controller with every element
// MainScreenBuilder makes, the popup, the sound manager with stand-in clips. Input goes through the scripted
// device in window pixels (540 x 960 unless a test resizes), so presses, taps and clicks travel the same
// road as a player's.
//
// The food stand-in is eaten the moment it exists, by the care rule the tank's eating step applies (a full
// meal unless something covers the tank); filling the fish up opens the feeding popup.
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/audio_device.h"
#include "platform/engine/application.h"
#include "platform/engine/time.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "screens/main_screen_builder.h"
#include "screens/options.h"
#include "screens/options_builder.h"
#include "screens/popup_window.h"
#include "screens/shop.h"
#include "screens/shop_builder.h"
#include "screens/ui_manager.h"
#include "services/sound_manager.h"
#include "state/care_rules.h"
#include "state/data_manager.h"
#include "state/trusted_time.h"
#include "support/test_app.h"

class EatenPellet : public Component {
 public:
  static inline int made = 0;

 protected:
  void Awake() override {
    ++made;
    const int fish = static_cast<int>(DataManager::player_fish_list.size());
    if (CareRules::EatPellet(fish, !CareRules::TankCovered()).filledUp) UIManager::instance()->ShowFeedBonus();
    GameObject::Destroy(gameObject());
  }
};

class MainScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EatenPellet::made = 0;
    AudioDevice::Set(&audio);
    app.app().AddBackend(&audio);
    app.device().SetWindowSize(540, 960);
    Prepare();
    app.scene().Build([&] {
      GameObject::Create("Main Camera")->AddComponent<Camera>();
      manager = GameObject::Create("UIManager")->AddComponent<UIManager>();
      sound = GameObject::Create("SoundManager")->AddComponent<SoundManager>();
      canvas = UiFactory::CreateCanvas("Canvas");
      MainScreenBuilder::Build(manager, canvas);
      manager->shopObject = ShopBuilder::Build(canvas)->gameObject();
      manager->optionsObject = OptionsBuilder::Build(canvas, nullptr)->gameObject();
      popup = PopupWindow::Create(canvas);
      manager->food = {"food", [](GameObject& g) { g.AddComponent<EatenPellet>(); }};
    });
    for (int i = 0; i < SoundManager::kClipCount; ++i)
      sound->audioClipList[i] = AudioClip::Tone("clip" + std::to_string(i), 440, 0.08f);
    app.Step(4);  // past the start-up frames
  }
  void TearDown() override { AudioDevice::Set(nullptr); }
  // Stored values and clock before the scene starts; by default a returning player on this version.
  virtual void Prepare() { ReturningPlayer(); }

  static void ReturningPlayer() {
    DataManager::tutorial_status = P3_END;
    DataManager::whatsNewVersion = Application::version();
    DataManager::AddPlayerFish(0, DateTime::Now(), 1);
    DataManager::SavePlayerFishList();
  }
  static void Synchronise() {
    TrustedTime::ntpDate = DateTime::Now();
    TrustedTime::rcvAppDate = static_cast<float>(Time::realtimeSinceStartup());
    TrustedTime::succeeded = true;
  }

  void Send(ScriptedDevice::Event e, int frames = 2) {
    e.at = Time::realtimeSinceStartup() + 1.0 / 30;  // the next frame, so a hold counts from the press
    app.device().Schedule(e);
    app.Step(frames);
  }
  void Click(const std::string& path) {
    ScriptedDevice::Event e;
    e.kind = "click";
    e.text = path;
    Send(e);
  }
  void Back() {
    ScriptedDevice::Event e;
    e.kind = "back";
    Send(e);
  }
  // A press on the tank (window pixels) held for `hold` seconds; 0 is a tap.
  void Press(float x, float y, float hold) {
    ScriptedDevice::Event e;
    e.kind = hold > 0 ? "press" : "tap";
    e.x = x;
    e.y = y;
    e.hold = hold;
    Send(e, 2);
    if (hold > 0) app.RunSeconds(hold + 0.1);
  }
  void TapTank() { Press(270, 520, 0); }
  // Waits until the popup's fade-in has ended (or `seconds` passed).
  void WaitPopup(double seconds = 3.5) {
    app.RunUntil([&] { return PopupWindow::isActive() && !Tween::IsTweening(popup->gameObject()); }, seconds);
  }
  std::string PopupText() const { return popup->txt->text; }
  std::string OkCaption() const { return popup->btnOK->gameObject()->FindChild("Text")->GetComponent<Text>()->text; }
  GameObject* Find(const std::string& path) const { return canvas->FindChild(path); }
  bool Visible(const std::string& path) const {
    GameObject* g = Find(path);
    return g && g->activeInHierarchy();
  }

  TestApp app;
  NullAudioDevice audio;
  UIManager* manager = nullptr;
  SoundManager* sound = nullptr;
  GameObject* canvas = nullptr;
  PopupWindow* popup = nullptr;
};
