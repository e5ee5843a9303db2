#pragma once
// A headless main screen for tests: the controller, the sound manager with short stand-in clips, a screen
// canvas holding the popup, and helpers that press by path and send the back key through the device.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/audio/audio_device.h"
#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "platform/ui/ui.h"
#include "screens/popup_window.h"
#include "screens/ui_manager.h"
#include "services/sound_manager.h"
#include "state/data_manager.h"
#include "support/test_app.h"

class ScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioDevice::Set(&audio);
    app.app().AddBackend(&audio);
    app.device().SetWindowSize(540, 960);
    app.scene().Build([&] {
      manager = GameObject::Create("UIManager")->AddComponent<UIManager>();
      sound = GameObject::Create("SoundManager")->AddComponent<SoundManager>();
      canvas = UiFactory::CreateCanvas("Canvas");
      popup = PopupWindow::Create(canvas);
      BuildMore();
    });
    // Start-up as a returning player on this version (no instruction or what's-new message), then forget the
    // save again, so every test begins with an empty data folder - unless the test put something in the
    // file's place.
    const std::string save = app.dataDir() + "/" + DataManager::SAVE_FILE_NAME;
    const bool fresh = !std::filesystem::exists(save);
    if (fresh) {
      DataManager::tutorial_status = P3_END;
      DataManager::whatsNewVersion = Application::version();
    }
    // Short stand-ins with known names (the list is sized when the sound manager wakes).
    for (int i = 0; i < SoundManager::kClipCount; ++i)
      sound->audioClipList[i] = AudioClip::Tone("clip" + std::to_string(i), 440, 0.08f);
    app.Step(4);  // past the main screen's start-up frames
    if (!keepStartUpPlays) audio.ClearPlays();
    if (fresh) std::filesystem::remove(save);
  }
  void TearDown() override { AudioDevice::Set(nullptr); }
  virtual void BuildMore() {}

  void Send(const std::string& kind, const std::string& text = "") {
    ScriptedDevice::Event e;
    e.kind = kind;
    e.text = text;
    app.device().Schedule(e);
    app.Step(2);
  }
  void Click(const std::string& path) { Send("click", path); }
  void Back() { Send("back"); }
  int ClickSounds() const {
    int n = 0;
    for (const auto& p : audio.plays()) n += p.clip == "clip6";
    return n;
  }
  GameObject* Element(const std::string& path) const { return popup->gameObject()->FindChild(path); }
  bool Shown(const std::string& path) const { return Element(path)->activeSelf(); }

  bool keepStartUpPlays = false;  // set by BuildMore to look at what the start-up played
  TestApp app;
  NullAudioDevice audio;
  UIManager* manager = nullptr;
  SoundManager* sound = nullptr;
  GameObject* canvas = nullptr;
  PopupWindow* popup = nullptr;
};
