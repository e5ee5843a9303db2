#pragma once
// SoundManager: the app's few sounds by SoundType. An exclusive sound (music, water) has its own player per
// type and is not restarted while it plays; any other sound is a one-shot fired on top of what its player
// plays. Players are scene objects named "AudioSource_" + key, made on first use and kept for the run.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/static_reset.h"
#include "platform/engine/scene_instance.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

// The value indexes SoundManager::audioClipList. NULL_ stands for the name "NULL" (NULL is a C++ macro).
enum class SoundType : int32_t {
  WATER = 0,
  BGM1 = 1,
  BGM2 = 2,
  BGM3 = 3,
  BGM4 = 4,
  BGM5 = 5,
  CLICK = 6,
  FEED = 7,
  NULL_ = 8
};

// "WATER", ..., "NULL".
const char* SoundTypeName(SoundType type);
// The SoundType a name stands for, letter case ignored; false for a name that is none.
bool ParseSoundType(const std::string& name, SoundType& out);

// How a sound plays: exclusive stops the type's player first, volume 0-1, looped, from `time` seconds.
struct SoundPlayOptions {
  bool exclusive = false;
  float volume = 1;
  bool loop = false;
  float time = 0;
};

class SoundManager : public SceneInstance<SoundManager> {
 public:
  static constexpr int kClipCount = 8;  // WATER to FEED

  SoundManager();
  ~SoundManager() override;

  // One clip per SoundType value 0-7. An empty entry is read from the packaged sounds when first played
  // (five decoded music tracks would hold 14 MB while one plays); a missing or broken file gets a short
  // generated tone. Entries set by the scene are used as they are.
  std::vector<std::shared_ptr<AudioClip>> audioClipList;
  // The clip of a sound type, loading it on first use; nullptr for NULL_.
  std::shared_ptr<AudioClip> Clip(SoundType type);

  using PlayOptions = SoundPlayOptions;
  // A one-shot effect over whatever plays (clicks, feeding) and a looping background (music, water).
  static constexpr PlayOptions EFFECT{};
  static constexpr PlayOptions BACKGROUND{.exclusive = true, .loop = true};

  float Play(SoundType type, bool exclusive, float volume, bool loop, float time);
  float Play(SoundType type, const PlayOptions& options = EFFECT) {
    return Play(type, options.exclusive, options.volume, options.loop, options.time);
  }
  float Play(const std::string& type_str, bool exclusive, float volume, bool loop);
  void Stop(SoundType type);
  void Stop(const std::string& type_str);
  void StopAll();
  AudioSource* FindAudioSource(SoundType type) const;
  bool isPlaying(SoundType type) const;

  static std::string KeyOf(SoundType type, bool exclusive);
  static const std::map<std::string, Ref<GameObject>>& sourceObjects() { return source_objects; }
  static void Reset() { source_objects.clear(); }
  static inline const StaticReset staticReset_{Layer::Services, &Reset};

 protected:
  void Awake() override;

 private:
  AudioSource* PlayerFor(const std::string& key);
  static AudioSource* ExistingPlayer(const std::string& key);

  static inline std::map<std::string, Ref<GameObject>> source_objects;
};
