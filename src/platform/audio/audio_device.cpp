/*
 * Simulates playback without making a sound: plays are logged, and voices move on by elapsed time
 * until they reach their clip's length. A source handle is a one-based position in sources_, and
 * the per-source methods resolve it through Find, so an unknown or destroyed handle is ignored or
 * reads as zero. EndFrame drives Advance, which is where voices end without a Stop.
 */
#include "platform/audio/audio_device.h"

#include <cmath>

#include "platform/engine/time.h"

NullAudioDevice::Source* NullAudioDevice::Find(int source) {
  // Handles are index plus one, so handle 3 is sources_[2] and 0 can mean "no source".
  if (source <= 0 || source > static_cast<int>(sources_.size())) return nullptr;
  Source& s = sources_[source - 1];
  return s.alive ? &s : nullptr;
}
const NullAudioDevice::Source* NullAudioDevice::Find(int source) const {
  return const_cast<NullAudioDevice*>(this)->Find(source);
}

int NullAudioDevice::CreateSource() {
  sources_.push_back({});
  sources_.back().alive = true;
  return static_cast<int>(sources_.size());
}

void NullAudioDevice::DestroySource(int source) {
  // The slot is cleared but stays in the vector, so the other handles keep their index;
  // CreateSource only appends, so a dead handle is not given out again.
  if (Source* s = Find(source)) *s = {};
}

void NullAudioDevice::Play(int source, std::shared_ptr<const AudioClip> clip, bool loop, float volume,
                           float startTime) {
  Source* s = Find(source);
  if (!s || !clip) return;
  s->volume = volume;
  s->hasMain = true;
  // A negative start is clamped for the voice, while the record below keeps the value as it was
  // passed.
  s->main = {clip, std::max(0.f, startTime), loop};
  plays_.push_back({source, clip->name(), false, loop, volume, startTime});
  clip->ReleaseSamples();  // only the length is needed here
}

void NullAudioDevice::PlayOneShot(int source, std::shared_ptr<const AudioClip> clip, float volume, float volumeScale) {
  Source* s = Find(source);
  if (!s || !clip) return;
  s->volume = volume;
  s->oneShots.push_back({clip, 0, false});
  plays_.push_back({source, clip->name(), true, false, volume * volumeScale, 0});
  clip->ReleaseSamples();
}

void NullAudioDevice::Stop(int source) {
  if (Source* s = Find(source)) {
    s->hasMain = false;
    s->oneShots.clear();
  }
}

bool NullAudioDevice::IsPlaying(int source) const {
  const Source* s = Find(source);
  return s && (s->hasMain || !s->oneShots.empty());
}

void NullAudioDevice::SetVolume(int source, float volume) {
  if (Source* s = Find(source)) s->volume = volume;
}
void NullAudioDevice::SetLoop(int source, bool loop) {
  if (Source* s = Find(source)) s->main.loop = loop;
}
float NullAudioDevice::PlaybackTime(int source) const {
  const Source* s = Find(source);
  return s && s->hasMain ? s->main.position : 0.f;
}
float NullAudioDevice::volumeOf(int source) const {
  const Source* s = Find(source);
  return s ? s->volume : 0.f;
}
int NullAudioDevice::voicesOf(int source) const {
  const Source* s = Find(source);
  return s ? static_cast<int>(s->oneShots.size()) + (s->hasMain ? 1 : 0) : 0;
}

void NullAudioDevice::EndFrame() {
  Advance(Time::deltaTime());
}

void NullAudioDevice::Advance(float seconds) {
  for (Source& s : sources_) {
    if (!s.alive) continue;
    if (s.hasMain) {
      const float len = s.main.clip->length();
      s.main.position += seconds;
      if (s.main.position >= len) {
        if (s.main.loop && len > 0) {
          // The overshoot carries into the next round: a 2 s loop at 1.9 s moved on by 0.3 s lands
          // at 0.2 s. The len > 0 test keeps a zero length out of fmod.
          s.main.position = std::fmod(s.main.position, len);
        } else {
          s.hasMain = false;
        }
      }
    }
    for (Voice& v : s.oneShots) v.position += seconds;
    std::erase_if(s.oneShots, [](const Voice& v) { return v.position >= v.clip->length(); });
  }
}
