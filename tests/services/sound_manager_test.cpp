/*
 * Checks SoundManager against a NullAudioDevice, which keeps a record of plays, volumes and voices
 * that the tests read back. The fixture installs that device, adds the component to a game object
 * and gives it tone clips of known length. A test then plays by type or by name and compares the
 * returned length, the recorded plays and the player object found by name. An exclusive play gets
 * a player of its own that can be queried and stopped, while one-shots of a type go to a second
 * player that those queries do not see.
 */
#include "services/sound_manager.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_device.h"
#include "support/test_app.h"

namespace {

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioDevice::Set(&audio);
    app.app().AddBackend(&audio);
    auto* go = GameObject::Create("SoundManager");
    sm = go->AddComponent<SoundManager>();
    // Known lengths, independent of the packaged sounds.
    for (int i = 0; i < SoundManager::kClipCount; ++i) {
      // The clip index is the numeric SoundType, so PlaysOf can count by name: WATER is clip0,
      // BGM2 clip2, CLICK clip6 and FEED clip7.
      sm->audioClipList[i] = AudioClip::Tone("clip" + std::to_string(i), 440, i == 6 ? 0.08f : 2.f);
    }
    app.Step();
  }
  // Runs before the fixture's members are destroyed, so the global device pointer is cleared while
  // audio still exists.
  void TearDown() override { AudioDevice::Set(nullptr); }

  // Counts over the whole record since SetUp, exclusive plays and one-shots alike.
  int PlaysOf(const std::string& clip) const {
    int n = 0;
    for (const auto& p : audio.plays()) n += p.clip == clip;
    return n;
  }

  TestApp app;
  NullAudioDevice audio;
  SoundManager* sm = nullptr;
};

TEST_F(SoundManagerTest, InstanceIsTheComponentAndEveryTypeHasAClip) {
  EXPECT_EQ(SoundManager::instance(), sm);
  ASSERT_EQ(sm->audioClipList.size(), 8u);
  sm->audioClipList.assign(8, nullptr);  // packaged sounds, or stand-ins without them
  for (int i = 0; i < 8; ++i) {
    auto clip = sm->Clip(static_cast<SoundType>(i));
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->length(), 0.f);
    EXPECT_EQ(sm->Clip(static_cast<SoundType>(i)), clip);  // loaded once
  }
  EXPECT_EQ(sm->Clip(SoundType::NULL_), nullptr);
}

// The clip lasts 2 s and the run 3 s, so a non-looping sound would have ended. The play count of 1
// shows that looping does not start a new play.
TEST_F(SoundManagerTest, ExclusivePlayStartsOnceAndReportsLength) {
  EXPECT_FLOAT_EQ(sm->Play(SoundType::WATER, true, 1.f, true, 0.f), 2.f);
  AudioSource* water = sm->FindAudioSource(SoundType::WATER);
  ASSERT_NE(water, nullptr);
  EXPECT_EQ(water->gameObject()->name(), "AudioSource_seWATERexclusive");
  EXPECT_TRUE(water->loop);
  EXPECT_TRUE(sm->isPlaying(SoundType::WATER));
  // Looping keeps it alive past its length.
  app.RunSeconds(3);
  EXPECT_TRUE(sm->isPlaying(SoundType::WATER));
  EXPECT_EQ(PlaysOf("clip0"), 1);
}

// A repeated request returns 0 instead of the length because nothing starts, yet its volume must
// reach both the component and the device.
TEST_F(SoundManagerTest, ReplayWhilePlayingKeepsTheSoundButTakesTheVolume) {
  sm->Play(SoundType::BGM2, true, 1.f, true, 0.f);
  app.RunSeconds(0.5);
  const float position = sm->FindAudioSource(SoundType::BGM2)->playbackTime();
  EXPECT_FLOAT_EQ(sm->Play(SoundType::BGM2, true, 0.3f, true, 0.f), 0.f);
  AudioSource* bgm2 = sm->FindAudioSource(SoundType::BGM2);
  EXPECT_EQ(bgm2->gameObject()->name(), "AudioSource_seBGM2exclusive");
  EXPECT_FLOAT_EQ(bgm2->volume(), 0.3f);
  EXPECT_FLOAT_EQ(audio.volumeOf(bgm2->deviceSource()), 0.3f);
  EXPECT_FLOAT_EQ(bgm2->playbackTime(), position);  // not restarted
  EXPECT_EQ(PlaysOf("clip2"), 1);
}

// Starting at 1.5 s of a 2 s clip leaves 0.5 s, so 0.7 s runs past the end. The returned length is
// the full clip.
TEST_F(SoundManagerTest, StartTimeAndNonLoopingEnd) {
  sm->Play(SoundType::BGM1, true, 1.f, false, 1.5f);
  EXPECT_FLOAT_EQ(sm->FindAudioSource(SoundType::BGM1)->playbackTime(), 1.5f);
  app.RunSeconds(0.7);
  EXPECT_FALSE(sm->isPlaying(SoundType::BGM1));
  // Once it ended, the same request plays again.
  EXPECT_FLOAT_EQ(sm->Play(SoundType::BGM1, true, 1.f, false, 0.f), 2.f);
}

// Both clicks sound as two voices of one player, whose key lacks the "exclusive" suffix. That is
// why FindAudioSource and isPlaying report nothing for CLICK even while it is heard.
TEST_F(SoundManagerTest, ClicksOverlapOnOneOneShotPlayerAndNeverMakeAnExclusiveOne) {
  EXPECT_FLOAT_EQ(sm->Play(SoundType::CLICK, false, 1.f, false, 0.f), 0.f);
  EXPECT_FLOAT_EQ(sm->Play(SoundType::CLICK, false, 1.f, false, 0.f), 0.f);
  EXPECT_EQ(PlaysOf("clip6"), 2);
  ASSERT_EQ(SoundManager::sourceObjects().size(), 1u);
  EXPECT_EQ(SoundManager::sourceObjects().begin()->first, "seCLICK");
  GameObject* player = GameObject::Find("AudioSource_seCLICK");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(audio.voicesOf(player->GetComponent<AudioSource>()->deviceSource()), 2);
  EXPECT_EQ(sm->FindAudioSource(SoundType::CLICK), nullptr);
  EXPECT_FALSE(sm->isPlaying(SoundType::CLICK));
  // A one-shot on top of a playing exclusive player's type does not touch that player.
  sm->Play(SoundType::FEED, true, 1.f, true, 0.f);
  // FEED now has two players. Stop reaches the exclusive one, and the one-shot's single voice goes
  // on.
  sm->Play(SoundType::FEED, false, 1.f, false, 0.f);
  EXPECT_EQ(PlaysOf("clip7"), 2);
  sm->Stop(SoundType::FEED);
  EXPECT_EQ(audio.voicesOf(GameObject::Find("AudioSource_seFEED")->GetComponent<AudioSource>()->deviceSource()), 1);
}

TEST_F(SoundManagerTest, StopAllStopsEveryExclusivePlayerUntilPlayedAgain) {
  sm->Play(SoundType::WATER, true, 1.f, true, 0.f);
  sm->Play(SoundType::BGM3, true, 1.f, true, 0.f);
  sm->StopAll();
  EXPECT_FALSE(sm->isPlaying(SoundType::WATER));
  EXPECT_FALSE(sm->isPlaying(SoundType::BGM3));
  // A further frame must not bring a stopped player back.
  app.Step();
  EXPECT_FALSE(sm->isPlaying(SoundType::WATER));
  EXPECT_GT(sm->Play(SoundType::WATER, true, 1.f, true, 0.f), 0.f);
  EXPECT_TRUE(sm->isPlaying(SoundType::WATER));
}

TEST_F(SoundManagerTest, ByNameInAnyCaseAndUnknownNames) {
  struct Case {
    const char* name;
    bool plays;
  };
  // Each playable name appears once, since an exclusive type that is already playing records no
  // second play and returns 0.
  for (const Case& c : {Case{"bgm3", true}, Case{"Water", true}, Case{"NULL", false}, Case{"null", false},
                        Case{"BGM6", false}, Case{"", false}}) {
    SCOPED_TRACE(c.name);
    const size_t before = audio.plays().size();
    const float length = sm->Play(c.name, true, 1.f, true);
    EXPECT_EQ(audio.plays().size(), before + (c.plays ? 1 : 0));
    EXPECT_EQ(length > 0, c.plays);
  }
  EXPECT_TRUE(sm->isPlaying(SoundType::BGM3));
  sm->Stop("bGm3");
  EXPECT_FALSE(sm->isPlaying(SoundType::BGM3));
  sm->Stop("nonsense");  // ignored
  sm->Stop("NULL");
  // The enum NULL_ plays nothing and makes no player.
  EXPECT_FLOAT_EQ(sm->Play(SoundType::NULL_, true, 1.f, false, 0.f), 0.f);
  EXPECT_EQ(SoundManager::sourceObjects().count("seNULLexclusive"), 0u);
}

// Asking for or stopping a type that was never played must not create its player. The map is
// static, so the final check also needs it to start empty for each test.
TEST_F(SoundManagerTest, QueriesOfNeverCreatedPlayersAreQuiet) {
  EXPECT_EQ(sm->FindAudioSource(SoundType::BGM5), nullptr);
  EXPECT_FALSE(sm->isPlaying(SoundType::BGM5));
  sm->Stop(SoundType::BGM5);
  sm->StopAll();
  EXPECT_TRUE(SoundManager::sourceObjects().empty());
}

TEST_F(SoundManagerTest, PlayersSurviveAndAreKeptForTheRun) {
  sm->Play(SoundType::WATER, true, 1.f, true, 0.f);
  GameObject* player = GameObject::Find("AudioSource_seWATERexclusive");
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->dontDestroyOnLoad());
  sm->StopAll();
  sm->Play(SoundType::WATER, true, 1.f, true, 0.f);
  // The same pointer shows that StopAll silences a player without destroying it, and that the next
  // Play reuses it.
  EXPECT_EQ(GameObject::Find("AudioSource_seWATERexclusive"), player);
}

}  // namespace
