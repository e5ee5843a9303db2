#pragma once
// AudioDevice: where AudioSource components play. One device is current (Set); without one, a built-in
// NullAudioDevice serves. A device is also an AppBackend: its EndFrame advances playback bookkeeping.
//  OpenAlAudioDevice  real output through OpenAL Soft (openal_audio_device.h)
//  NullAudioDevice    headless: no output, but every play is recorded and voices end after their length
#include <memory>
#include <string>
#include <vector>

#include "core/service.h"
#include "platform/audio/audio_clip.h"
#include "platform/engine/app.h"

class NullAudioDevice;

class AudioDevice : public AppBackend, public Service<AudioDevice, Layer::Audio, NullAudioDevice> {
 public:
  virtual int CreateSource() = 0;
  virtual void DestroySource(int source) = 0;
  // Starts `clip` as the source's main sound at `startTime` seconds, replacing what it played.
  virtual void Play(int source, std::shared_ptr<const AudioClip> clip, bool loop, float volume, float startTime) = 0;
  // Fires `clip` once on top of whatever the source plays, at source volume × `volumeScale`.
  virtual void PlayOneShot(int source, std::shared_ptr<const AudioClip> clip, float volume, float volumeScale) = 0;
  // Stops the main sound and every one-shot of the source.
  virtual void Stop(int source) = 0;
  // The main sound or a one-shot still sounds.
  virtual bool IsPlaying(int source) const = 0;
  virtual void SetVolume(int source, float volume) = 0;
  virtual void SetLoop(int source, bool loop) = 0;
  // Play position of the main sound in seconds.
  virtual float PlaybackTime(int source) const = 0;
  // The master volume (the listener's gain), 0-1.
  virtual void SetListenerVolume(float volume) = 0;
};

class NullAudioDevice : public AudioDevice {
 public:
  struct PlayRecord {
    int source = 0;
    std::string clip;
    bool oneShot = false;
    bool loop = false;
    float volume = 1;  // effective: source volume × scale
    float startTime = 0;
  };

  int CreateSource() override;
  void DestroySource(int source) override;
  void Play(int source, std::shared_ptr<const AudioClip> clip, bool loop, float volume, float startTime) override;
  void PlayOneShot(int source, std::shared_ptr<const AudioClip> clip, float volume, float volumeScale) override;
  void Stop(int source) override;
  bool IsPlaying(int source) const override;
  void SetVolume(int source, float volume) override;
  void SetLoop(int source, bool loop) override;
  float PlaybackTime(int source) const override;
  void SetListenerVolume(float volume) override { listenerVolume_ = volume; }
  void EndFrame() override;
  // Moves every voice on by `seconds` (EndFrame does it with the frame's delta).
  void Advance(float seconds);

  const std::vector<PlayRecord>& plays() const { return plays_; }
  void ClearPlays() { plays_.clear(); }
  float listenerVolume() const { return listenerVolume_; }
  float volumeOf(int source) const;
  int voicesOf(int source) const;  // sounding voices, main one included

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    float position = 0;
    bool loop = false;
  };
  struct Source {
    bool alive = false;
    float volume = 1;
    bool hasMain = false;
    Voice main;
    std::vector<Voice> oneShots;
  };
  Source* Find(int source);
  const Source* Find(int source) const;
  std::vector<Source> sources_;
  std::vector<PlayRecord> plays_;
  float listenerVolume_ = 1;
};
