#pragma once
// OpenAlAudioDevice: plays through OpenAL Soft. Each AudioSource owns one AL source for its main clip and
// borrows AL sources from a shared pool for one-shots, so overlapping clicks all sound.
#include <memory>

#include "platform/audio/audio_device.h"

class OpenAlAudioDevice : public AudioDevice {
 public:
  // Opens the default output; false (and a logged warning) when there is none. The device is unusable then.
  OpenAlAudioDevice();
  ~OpenAlAudioDevice() override;
  bool ok() const;
  std::string deviceName() const;

  int CreateSource() override;
  void DestroySource(int source) override;
  void Play(int source, std::shared_ptr<const AudioClip> clip, bool loop, float volume, float startTime) override;
  void PlayOneShot(int source, std::shared_ptr<const AudioClip> clip, float volume, float volumeScale) override;
  void Stop(int source) override;
  bool IsPlaying(int source) const override;
  void SetVolume(int source, float volume) override;
  void SetLoop(int source, bool loop) override;
  float PlaybackTime(int source) const override;
  void SetListenerVolume(float volume) override;
  void EndFrame() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
