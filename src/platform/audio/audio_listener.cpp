/*
 * Clamps the master volume, keeps it and hands it to the current device.
 */
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_device.h"
#include "platform/engine/math.h"

void AudioListener::SetVolume(float v) {
  volume_ = Mathf::Clamp01(v);
  AudioDevice::Get().SetListenerVolume(volume_);
}
