/*
 * Forwards a component's playback calls to the current AudioDevice through a handle that is
 * created by the first play with a clip. Until then source_ is 0, so volume changes are only
 * stored, and the queries answer without asking the device.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_device.h"
#include "platform/engine/math.h"

int AudioSource::EnsureSource() {
  if (source_ == 0) source_ = AudioDevice::Get().CreateSource();
  return source_;
}

void AudioSource::SetVolume(float v) {
  volume_ = Mathf::Clamp01(v);
  if (source_) AudioDevice::Get().SetVolume(source_, volume_);
}

void AudioSource::Play() {
  if (!clip) return;
  AudioDevice::Get().Play(EnsureSource(), clip, loop, volume_, time);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot) return;
  AudioDevice::Get().PlayOneShot(EnsureSource(), oneShot, volume_, volumeScale);
}

void AudioSource::Stop() {
  if (source_) AudioDevice::Get().Stop(source_);
}

bool AudioSource::isPlaying() const {
  return source_ && AudioDevice::Get().IsPlaying(source_);
}

float AudioSource::playbackTime() const {
  return source_ ? AudioDevice::Get().PlaybackTime(source_) : 0.f;
}

void AudioSource::OnDestroy() {
  if (source_) AudioDevice::Get().DestroySource(source_);
  // Zero makes a later Play create a new source instead of using the destroyed handle.
  source_ = 0;
}
