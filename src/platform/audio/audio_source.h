#pragma once
// AudioSource: a sound player on a scene object, played through the current AudioDevice.
//   clip, loop, time (start position for the next Play), volume (applies at once, also while playing)
//   Play() starts the clip from `time`; PlayOneShot(clip) fires a clip on top; Stop() ends both.
#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/engine/component.h"

class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  float time = 0;  // seconds into the clip where the next Play starts

  float volume() const { return volume_; }
  void SetVolume(float v);
  void Play();
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.f);
  void Stop();
  bool isPlaying() const;
  // Current play position of the main clip.
  float playbackTime() const;
  int deviceSource() const { return source_; }

 protected:
  void OnDestroy() override;

 private:
  int EnsureSource();
  int source_ = 0;
  float volume_ = 1;
};
