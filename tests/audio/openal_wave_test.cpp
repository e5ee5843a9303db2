// Real OpenAL Soft output, recorded by its wave writer: what SoundManager plays reaches the speakers,
// and the master volume silences it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/audio/audio_listener.h"
#include "platform/audio/openal_audio_device.h"
#include "services/sound_manager.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "support/tone_energy.h"

namespace {

TEST(OpenAlWaveTest, RecordedOutputHoldsThePlayedClipAndMasterVolumeMutes) {
  // OpenAL Soft reads its configuration once per process, so a repeated run must find the recording where
  // the first one put it: one folder per process, not per run.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("pondrel-openal-wave-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  struct Cleanup {
    std::filesystem::path p;
    ~Cleanup() { std::filesystem::remove_all(p); }
  } cleanup{folder};
  const std::string wav = (folder / "out.wav").string(), conf = (folder / "alsoft.conf").string();
  std::ofstream(conf) << "[general]\ndrivers=wave\nchannels=mono\nfrequency=22050\n[wave]\nfile=" << wav << "\n";
  setenv("ALSOFT_DRIVERS", "wave", 1);
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  {
    TestApp app;
    OpenAlAudioDevice device;
    ASSERT_TRUE(device.ok());
    AudioDevice::Set(&device);
    app.app().AddBackend(&device);
    auto* sm = GameObject::Create("SoundManager")->AddComponent<SoundManager>();
    sm->audioClipList[6] = AudioClip::Tone("click", 1000.f, 0.3f, 0.5f);
    sm->audioClipList[7] = AudioClip::Tone("feed", 1500.f, 0.3f, 0.5f);
    sm->audioClipList[1] = AudioClip::Tone("bgm1", 600.f, 0.3f, 0.5f);
    app.Step();
    sm->Play(SoundType::CLICK, false, 1.f, false, 0.f);
    EXPECT_GT(sm->Play(SoundType::BGM1, true, 1.f, true, 0.f), 0.f);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(sm->isPlaying(SoundType::BGM1));  // looping on the real device
    sm->StopAll();
    EXPECT_FALSE(sm->isPlaying(SoundType::BGM1));
    AudioListener::SetVolume(0.f);
    sm->Play(SoundType::FEED, false, 1.f, false, 0.f);  // muted by the listener
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    AudioDevice::Set(nullptr);
  }
  std::ifstream in(wav, std::ios::binary);
  ASSERT_TRUE(in) << wav;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  auto clip = AudioClip::FromWav("out", bytes, error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_GT(clip->length(), 0.5f);
  std::vector<float> mono(clip->samplesPerChannel());
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = clip->samples()[i * clip->channels()] / 32768.f;
  const double click = ToneEnergy(mono, clip->frequency(), 1000), music = ToneEnergy(mono, clip->frequency(), 600);
  const double muted = ToneEnergy(mono, clip->frequency(), 1500), off = ToneEnergy(mono, clip->frequency(), 2300);
  EXPECT_GT(click, 100 * off) << "the click is not in the recording";
  EXPECT_GT(music, 100 * off) << "the music is not in the recording";
  EXPECT_LT(muted, 10 * off + 1e-9) << "the muted sound was heard";
}

}  // namespace
