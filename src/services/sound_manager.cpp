/*
 * Plays sounds through two caches: clips by enum value, loaded when first needed, and player
 * objects by a string key. The key gets a suffix for exclusive playback, so music and one-shots of
 * the same type use separate players. Stop, FindAudioSource and isPlaying look up the exclusive
 * player only and do not reach one-shots. The player map is static and its objects survive scene
 * changes, so a new manager instance finds them again.
 */
#include "services/sound_manager.h"

#include <cctype>
#include <filesystem>

#include "platform/engine/application.h"

namespace {
// Both tables follow the order of SoundType. kFiles has no entry for NULL, so index 8 must not
// reach it.
constexpr const char* kNames[] = {"WATER", "BGM1", "BGM2", "BGM3", "BGM4", "BGM5", "CLICK", "FEED", "NULL"};
constexpr const char* kFiles[] = {"water", "bgm1", "bgm2", "bgm3", "bgm4", "bgm5", "click", "feed"};

// Stand-ins until the packaged sounds are present: distinct pitches and lengths per sound.
std::shared_ptr<AudioClip> StandIn(int index) {
  switch (index) {
    case 0: return AudioClip::Tone("water", 180.f, 2.f, 0.15f);
    case 6: return AudioClip::Tone("click", 1760.f, 0.08f, 0.5f);
    case 7: return AudioClip::Tone("feed", 520.f, 0.35f, 0.5f);
    // Reached by the five music tracks: 220 x (index + 1) gives 440 for BGM1 and 1320 for BGM5.
    default: return AudioClip::Tone(kFiles[index], 220.f * static_cast<float>(index + 1), 4.f, 0.2f);
  }
}
}  // namespace

const char* SoundTypeName(SoundType type) {
  const int i = static_cast<int>(type);
  return i >= 0 && i <= 8 ? kNames[i] : "";
}

bool ParseSoundType(const std::string& name, SoundType& out) {
  std::string upper;
  // The cast is required: toupper is undefined for a negative char, which a non-ASCII byte can be.
  for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (int i = 0; i <= 8; ++i) {
    if (upper == kNames[i]) {
      out = static_cast<SoundType>(i);
      return true;
    }
  }
  // `out` is left untouched here, so callers must test the result before using it.
  return false;
}

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() = default;

void SoundManager::Awake() {
  audioClipList.resize(kClipCount);
}

std::shared_ptr<AudioClip> SoundManager::Clip(SoundType type) {
  const int i = static_cast<int>(type);
  if (i < 0 || i >= kClipCount) return nullptr;
  // Covers a call before Awake and a list that was replaced by a shorter one.
  if (static_cast<int>(audioClipList.size()) < kClipCount) audioClipList.resize(kClipCount);
  if (audioClipList[i]) return audioClipList[i];
  const std::filesystem::path dir = std::filesystem::path(Application::resourcesPath()) / "sounds";
  for (const char* ext : {".wav", ".ogg"}) {
    // With an error code exists does not throw for a failing lookup; the file then counts as
    // missing.
    std::error_code ec;
    const auto file = dir / (std::string(kFiles[i]) + ext);
    // The assignment is part of the test: a .wav that exists but does not load lets the loop go on
    // to the .ogg.
    if (std::filesystem::exists(file, ec) && (audioClipList[i] = AudioClip::LoadFromFile(file.string()))) break;
  }
  if (!audioClipList[i]) audioClipList[i] = StandIn(i);
  return audioClipList[i];
}

std::string SoundManager::KeyOf(SoundType type, bool exclusive) {
  return std::string("se") + SoundTypeName(type) + (exclusive ? "exclusive" : "");
}

AudioSource* SoundManager::ExistingPlayer(const std::string& key) {
  auto it = source_objects.find(key);
  // An entry whose object is gone counts as missing, and PlayerFor then replaces it under the same
  // key.
  if (it == source_objects.end() || !it->second) return nullptr;
  return it->second->GetComponent<AudioSource>();
}

AudioSource* SoundManager::PlayerFor(const std::string& key) {
  if (AudioSource* s = ExistingPlayer(key)) return s;
  GameObject* go = GameObject::Create("AudioSource_" + key);
  auto* source = go->AddComponent<AudioSource>();
  source->Stop();
  go->DontDestroyOnLoad();
  source_objects[key] = Ref<GameObject>(go);
  return source;
}

float SoundManager::Play(SoundType type, bool exclusive, float volume, bool loop, float time) {
  const int index = static_cast<int>(type);
  if (index < 0 || index >= kClipCount) return 0.f;  // NULL_ is never played
  AudioSource* player = PlayerFor(KeyOf(type, exclusive));
  player->SetVolume(volume);
  const std::shared_ptr<AudioClip> clip = Clip(type);
  // A one-shot ignores loop and time and returns 0 even though it was started, so 0 does not mean
  // failure.
  if (!exclusive) {
    player->PlayOneShot(clip);
    return 0.f;
  }
  // The volume has been set by now, so a repeated call can adjust a running track without
  // restarting it.
  if (player->isPlaying() || !clip) return 0.f;
  player->clip = clip;
  player->loop = loop;
  player->time = time;
  player->Play();
  return clip->length();
}

float SoundManager::Play(const std::string& type_str, bool exclusive, float volume, bool loop) {
  SoundType type;
  if (!ParseSoundType(type_str, type) || type == SoundType::NULL_) return 0.f;
  return Play(type, exclusive, volume, loop, 0.f);
}

void SoundManager::Stop(SoundType type) {
  if (AudioSource* s = ExistingPlayer(KeyOf(type, true))) s->Stop();
}

void SoundManager::Stop(const std::string& type_str) {
  SoundType type;
  if (!ParseSoundType(type_str, type) || type == SoundType::NULL_) return;
  Stop(type);
}

void SoundManager::StopAll() {
  for (int i = 0; i <= 8; ++i) Stop(static_cast<SoundType>(i));
}

AudioSource* SoundManager::FindAudioSource(SoundType type) const {
  return ExistingPlayer(KeyOf(type, true));
}

bool SoundManager::isPlaying(SoundType type) const {
  const AudioSource* s = FindAudioSource(type);
  return s && s->isPlaying();
}
