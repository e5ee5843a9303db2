#pragma once
// AudioClip: decoded sound in memory, 16-bit signed samples, interleaved when stereo.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AudioClip {
 public:
  AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples);
  // A WAV (PCM 8/16-bit, float 32-bit) or Ogg Vorbis file; nullptr and a logged error when it cannot be read.
  static std::shared_ptr<AudioClip> LoadFromFile(const std::string& path);
  // Parses WAV bytes; nullptr and `error` when they are no WAV we read.
  static std::shared_ptr<AudioClip> FromWav(const std::string& name, const std::vector<uint8_t>& bytes,
                                            std::string& error);
  // A generated stand-in: a sine tone of `hz` with a short fade in and out.
  static std::shared_ptr<AudioClip> Tone(std::string name, float hz, float seconds, float amplitude = 0.4f,
                                         int frequency = 22050);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  int samplesPerChannel() const { return static_cast<int>(count_ / channels_); }
  float length() const { return static_cast<float>(samplesPerChannel()) / static_cast<float>(frequency_); }
  // Read from the file again when they were released.
  const std::vector<int16_t>& samples() const;
  // Frees the samples of a clip read from a file (the sound device calls it once it holds its own copy);
  // samples() reads the file again when asked. Clips made in memory keep theirs.
  void ReleaseSamples() const;
  uint64_t id() const { return id_; }

 private:
  std::string name_;
  int channels_, frequency_;
  mutable std::vector<int16_t> samples_;
  size_t count_;
  std::string source_;  // the file the samples come from, when any
  mutable bool released_ = false;
  uint64_t id_;
};
