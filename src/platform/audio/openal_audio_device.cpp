/*
 * Plays clips through OpenAL, mapping the integer handles given to callers onto AL sources. A
 * clip's samples are uploaded once into a buffer that later plays share. Main sounds use an AL
 * source of their own, while one-shots take one from idleShots and give it back through Reap once
 * they stop sounding. If the constructor cannot open an output, ok() stays false, and calls that
 * would reach AL are skipped.
 */
#include "platform/audio/openal_audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_listener.h"
#include "platform/engine/log.h"

struct OpenAlAudioDevice::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  struct Shot {
    ALuint al = 0;
    // Kept so that SetVolume can work out the gain again while the shot sounds.
    float scale = 1;
  };
  struct Source {
    ALuint main = 0;
    float volume = 1;
    std::vector<Shot> shots;  // sounding one-shots
  };
  std::unordered_map<int, Source> sources;
  int nextId = 1;
  // Stopped AL sources with no buffer attached, shared by all sources; PlayOneShot takes from here
  // before it generates a new one.
  std::vector<ALuint> idleShots;
  struct Buffer {
    ALuint al = 0;
    std::shared_ptr<const AudioClip> clip;  // keeps the id unique while the buffer lives
  };
  // Keyed by clip id; entries stay until the device is destroyed.
  std::unordered_map<uint64_t, Buffer> buffers;

  // Returns the clip's AL buffer, uploading the samples on first use. Later calls find it by id
  // and do not touch the samples, so a released clip need not be read again.
  ALuint BufferOf(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers.find(clip->id());
    if (it != buffers.end()) return it->second.al;
    ALuint b = 0;
    alGenBuffers(1, &b);
    // The size is in bytes over all channels: one second of stereo at 22050 Hz is 22050 × 2 × 2 =
    // 88200.
    alBufferData(b, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples().data(),
                 static_cast<ALsizei>(clip->samples().size() * sizeof(int16_t)), clip->frequency());
    clip->ReleaseSamples();  // OpenAL keeps its own copy
    buffers[clip->id()] = {b, clip};
    return b;
  }
  static bool Sounding(ALuint s) {
    ALint state = 0;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }
  // Moves the shots that no longer sound from the source to the idle pool. A shot enters the list
  // only after it was started, so one that is not playing has ended or was stopped.
  void Reap(Source& s) {
    std::erase_if(s.shots, [this](const Shot& shot) {
      if (Sounding(shot.al)) return false;
      // Detaching the buffer leaves the pooled source with no hold on a clip's data.
      alSourcei(shot.al, AL_BUFFER, 0);
      idleShots.push_back(shot.al);
      return true;
    });
  }
};

OpenAlAudioDevice::OpenAlAudioDevice() : impl_(std::make_unique<Impl>()) {
  impl_->device = alcOpenDevice(nullptr);
  if (!impl_->device) {
    Debug::LogWarning("Audio: no OpenAL output device");
    return;
  }
  impl_->context = alcCreateContext(impl_->device, nullptr);
  if (!impl_->context || !alcMakeContextCurrent(impl_->context)) {
    Debug::LogWarning("Audio: cannot create an OpenAL context");
    // The context belongs to the device, so it goes first. Nulling both afterwards makes ok()
    // false, and the destructor then frees nothing twice.
    if (impl_->context) alcDestroyContext(impl_->context);
    alcCloseDevice(impl_->device);
    impl_->context = nullptr;
    impl_->device = nullptr;
    return;
  }
  // The master volume may have been set before this device existed, so it is picked up here.
  alListenerf(AL_GAIN, AudioListener::volume());
}

OpenAlAudioDevice::~OpenAlAudioDevice() {
  if (!ok()) return;
  // Sources go before buffers, because AL refuses to delete a buffer that is still attached to a
  // source.
  for (auto& [id, s] : impl_->sources) {
    alSourceStop(s.main);
    alDeleteSources(1, &s.main);
    for (auto& shot : s.shots) {
      alSourceStop(shot.al);
      alDeleteSources(1, &shot.al);
    }
  }
  for (ALuint a : impl_->idleShots) alDeleteSources(1, &a);
  for (auto& [id, b] : impl_->buffers) alDeleteBuffers(1, &b.al);
  // A context must not be current when it is destroyed, so it is released first.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(impl_->context);
  alcCloseDevice(impl_->device);
}

bool OpenAlAudioDevice::ok() const {
  return impl_->context != nullptr;
}

std::string OpenAlAudioDevice::deviceName() const {
  if (!ok()) return "";
  const ALCchar* n = alcGetString(impl_->device, ALC_DEVICE_SPECIFIER);
  return n ? n : "";
}

int OpenAlAudioDevice::CreateSource() {
  // Ids start at 1 and are handed out even without an output, since AudioSource reads 0 as "not
  // created yet".
  const int id = impl_->nextId++;
  Impl::Source s;
  if (ok()) alGenSources(1, &s.main);
  impl_->sources[id] = s;
  return id;
}

void OpenAlAudioDevice::DestroySource(int source) {
  auto it = impl_->sources.find(source);
  if (it == impl_->sources.end()) return;
  if (ok()) {
    alSourceStop(it->second.main);
    alDeleteSources(1, &it->second.main);
    for (auto& shot : it->second.shots) {
      alSourceStop(shot.al);
      alSourcei(shot.al, AL_BUFFER, 0);
      // One-shot sources return to the pool for other sources to use; only the main one is
      // deleted.
      impl_->idleShots.push_back(shot.al);
    }
  }
  impl_->sources.erase(it);
}

void OpenAlAudioDevice::Play(int source, std::shared_ptr<const AudioClip> clip, bool loop, float volume,
                             float startTime) {
  auto it = impl_->sources.find(source);
  if (!ok() || it == impl_->sources.end() || !clip) return;
  Impl::Source& s = it->second;
  s.volume = volume;
  // AL rejects a new buffer on a source that is playing or paused, so the stop must come before
  // the buffer is set.
  alSourceStop(s.main);
  alSourcei(s.main, AL_BUFFER, static_cast<ALint>(impl_->BufferOf(clip)));
  alSourcei(s.main, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(s.main, AL_GAIN, volume);
  alSourcei(s.main, AL_SOURCE_RELATIVE, AL_TRUE);  // no 3D placement: the game's sounds are all ambient
  const float length = clip->length();
  // A start outside the clip is dropped and play begins at zero: 2.5 s into a 2 s clip starts from
  // the beginning.
  if (startTime > 0 && startTime < length) alSourcef(s.main, AL_SEC_OFFSET, startTime);
  alSourcePlay(s.main);
}

void OpenAlAudioDevice::PlayOneShot(int source, std::shared_ptr<const AudioClip> clip, float volume,
                                    float volumeScale) {
  auto it = impl_->sources.find(source);
  if (!ok() || it == impl_->sources.end() || !clip) return;
  Impl::Source& s = it->second;
  s.volume = volume;
  // Collecting finished shots first lets this call reuse one of them rather than generate another
  // AL source.
  impl_->Reap(s);
  ALuint al = 0;
  if (!impl_->idleShots.empty()) {
    al = impl_->idleShots.back();
    impl_->idleShots.pop_back();
  } else {
    alGenSources(1, &al);
  }
  alSourcei(al, AL_BUFFER, static_cast<ALint>(impl_->BufferOf(clip)));
  alSourcei(al, AL_LOOPING, AL_FALSE);
  alSourcei(al, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(al, AL_GAIN, volume * volumeScale);
  alSourcePlay(al);
  s.shots.push_back({al, volumeScale});
}

void OpenAlAudioDevice::Stop(int source) {
  auto it = impl_->sources.find(source);
  if (!ok() || it == impl_->sources.end()) return;
  alSourceStop(it->second.main);
  for (auto& shot : it->second.shots) alSourceStop(shot.al);
  // The shots were just stopped, so this empties the list and returns them all to the pool.
  impl_->Reap(it->second);
}

bool OpenAlAudioDevice::IsPlaying(int source) const {
  auto it = impl_->sources.find(source);
  if (!ok() || it == impl_->sources.end()) return false;
  if (Impl::Sounding(it->second.main)) return true;
  return std::any_of(it->second.shots.begin(), it->second.shots.end(),
                     [](const Impl::Shot& s) { return Impl::Sounding(s.al); });
}

void OpenAlAudioDevice::SetVolume(int source, float volume) {
  auto it = impl_->sources.find(source);
  if (!ok() || it == impl_->sources.end()) return;
  it->second.volume = volume;
  alSourcef(it->second.main, AL_GAIN, volume);
  // Each shot keeps its own scale under the new volume: volume 0.5 with scale 0.4 gives a gain of
  // 0.2.
  for (auto& shot : it->second.shots) alSourcef(shot.al, AL_GAIN, volume * shot.scale);
}

void OpenAlAudioDevice::SetLoop(int source, bool loop) {
  auto it = impl_->sources.find(source);
  if (ok() && it != impl_->sources.end()) alSourcei(it->second.main, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

float OpenAlAudioDevice::PlaybackTime(int source) const {
  auto it = impl_->sources.find(source);
  if (!ok() || it == impl_->sources.end()) return 0;
  ALfloat t = 0;
  alGetSourcef(it->second.main, AL_SEC_OFFSET, &t);
  return t;
}

void OpenAlAudioDevice::SetListenerVolume(float volume) {
  if (ok()) alListenerf(AL_GAIN, volume);
}

void OpenAlAudioDevice::EndFrame() {
  if (!ok()) return;
  // Frees ended one-shots even for sources that never play again, which PlayOneShot and Stop would
  // not reach.
  for (auto& [id, s] : impl_->sources) impl_->Reap(s);
}
