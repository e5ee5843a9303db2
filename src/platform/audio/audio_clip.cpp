/*
 * Turns WAV bytes, Ogg Vorbis files or a computed sine wave into 16-bit clips of one or two
 * interleaved channels. LoadFromFile picks the decoder by file extension and records the path,
 * which lets ReleaseSamples free the buffer and samples() read it back on the next use. Both do
 * this on a const clip, whose count_ and id_ stay as they were constructed.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/engine/log.h"

// Declarations only; the implementation is in stb_vorbis_impl.cpp.
#define STB_VORBIS_HEADER_ONLY
#include "platform/audio/stb_vorbis_include.h"

namespace {
std::atomic<uint64_t> g_nextClipId{1};

// Builds the value from little-endian bytes whatever the host's order: 44 AC 00 00 gives 0xAC44,
// or 44100. The cast keeps the top byte from being shifted into an int's sign bit.
uint32_t U32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Only `s` is lowered, so the suffix must be given in lower case; "SONG.OGG" then matches ".ogg".
bool EndsWith(const std::string& s, const std::string& suffix) {
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i]) return false;
  }
  return true;
}
}  // namespace

// count_ is read from the member because the parameter has been moved from by then. Members
// initialise in declaration order, so samples_ must stay declared before count_.
AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples)
    : name_(std::move(name)),
      channels_(channels),
      frequency_(frequency),
      samples_(std::move(samples)),
      count_(samples_.size()),
      id_(g_nextClipId++) {
  PONDREL_ASSERT(channels == 1 || channels == 2, "AudioClip: only mono and stereo clips are supported.");
  PONDREL_ASSERT(frequency > 0, "AudioClip: the sample rate must be positive.");
}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::string& name, const std::vector<uint8_t>& b,
                                              std::string& error) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return nullptr;
  }
  int format = 0, channels = 0, rate = 0, bits = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  for (size_t pos = 12; pos + 8 <= b.size();) {
    const uint32_t size = U32(&b[pos + 4]);
    const size_t body = pos + 8;
    // Compared with the bytes that remain, not as body + size, so a huge size cannot overflow the
    // sum. The loop condition guarantees that body is within the file.
    if (size > b.size() - body) {
      error = "a chunk runs past the end of the file";
      return nullptr;
    }
    if (std::memcmp(&b[pos], "fmt ", 4) == 0 && size >= 16) {
      format = U16(&b[body]);
      channels = U16(&b[body + 2]);
      rate = static_cast<int>(U32(&b[body + 4]));
      bits = U16(&b[body + 14]);
      // The sub-format's code sits in bytes 24 and 25 of the chunk, hence the need for at least
      // 26.
      if (format == 0xFFFE && size >= 26) format = U16(&b[body + 24]);  // WAVE_FORMAT_EXTENSIBLE sub-format
    } else if (std::memcmp(&b[pos], "data", 4) == 0) {
      data = &b[body];
      dataSize = size;
    }
    // Chunks are padded to an even length: a size of 5 moves on by 6.
    pos = body + size + (size & 1);
  }
  // Decoding waits until all chunks are read, so fmt and data may come in either order.
  if (!data || channels == 0) {
    error = "no fmt or data chunk";
    return nullptr;
  }
  if (channels < 1 || channels > 2 || rate <= 0) {
    error = "unsupported channel count or sample rate";
    return nullptr;
  }
  std::vector<int16_t> out;
  if (format == 1 && bits == 16) {
    out.resize(dataSize / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(U16(data + 2 * i));
  } else if (format == 1 && bits == 8) {
    out.resize(dataSize);
    // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>((data[i] - 128) << 8);
  } else if (format == 3 && bits == 32) {
    out.resize(dataSize / 4);
    for (size_t i = 0; i < out.size(); ++i) {
      float f;
      std::memcpy(&f, data + 4 * i, 4);
      // Clamping comes before the conversion, so 2.5 ends at 32767 instead of overflowing 16 bits.
      out[i] = static_cast<int16_t>(std::lround(std::clamp(f, -1.f, 1.f) * 32767.f));
    }
  } else {
    error = "unsupported sample format " + std::to_string(format) + "/" + std::to_string(bits) + " bits";
    return nullptr;
  }
  // Drops an incomplete last frame: 7 stereo samples become 6.
  out.resize(out.size() - out.size() % channels);
  return std::make_shared<AudioClip>(name, channels, rate, std::move(out));
}

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::string& path) {
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  if (EndsWith(path, ".ogg")) {
    int channels = 0, rate = 0;
    short* samples = nullptr;
    const int n = stb_vorbis_decode_filename(path.c_str(), &channels, &rate, &samples);
    if (n <= 0 || !samples || channels < 1 || channels > 2) {
      std::free(samples);
      Debug::LogError("AudioClip: cannot decode " + path);
      return nullptr;
    }
    // `n` counts samples per channel, so the buffer holds n * channels values. The decoder
    // allocated it with malloc, and the copy lets it be freed here.
    std::vector<int16_t> out(samples, samples + static_cast<size_t>(n) * channels);
    std::free(samples);
    auto clip = std::make_shared<AudioClip>(name, channels, rate, std::move(out));
    clip->source_ = path;
    return clip;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Debug::LogError("AudioClip: cannot open " + path);
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  auto clip = FromWav(name, bytes, error);
  if (!clip) Debug::LogError("AudioClip: " + path + ": " + error);
  if (clip) clip->source_ = path;
  return clip;
}

const std::vector<int16_t>& AudioClip::samples() const {
  if (released_) {
    // Cleared before reading, so a failed reload is logged once and the silence is kept, with no
    // new attempt at each call.
    released_ = false;
    auto again = LoadFromFile(source_);
    if (again && again->samples_.size() == count_) {
      samples_ = std::move(again->samples_);
    } else {
      Debug::LogError("AudioClip: " + source_ + " changed since it was read; it plays silence");
      // Silence of the original length keeps positions and sizes based on count_ valid.
      samples_.assign(count_, 0);
    }
  }
  return samples_;
}

void AudioClip::ReleaseSamples() const {
  // A clip without a file, such as a tone, could not be read back, so it keeps its samples.
  if (source_.empty() || released_) return;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<int16_t>().swap(samples_);
  released_ = true;
}

std::shared_ptr<AudioClip> AudioClip::Tone(std::string name, float hz, float seconds, float amplitude, int frequency) {
  const int n = std::max(1, static_cast<int>(seconds * frequency));
  // The fade lasts about 10 ms, 442 samples at 44100 Hz, but at most a quarter of the tone. Below
  // 4 samples it is 0, and neither division by `fade` is reached.
  const int fade = std::min(n / 4, frequency / 100 + 1);
  std::vector<int16_t> s(n);
  for (int i = 0; i < n; ++i) {
    float env = 1.f;
    if (i < fade) env = static_cast<float>(i) / fade;
    // The envelope falls to 0 on the last sample as it rose from 0 on the first, so the tone
    // starts and ends without a click.
    if (n - 1 - i < fade) env = std::min(env, static_cast<float>(n - 1 - i) / fade);
    const float v = std::sin(2 * 3.14159265f * hz * i / frequency) * amplitude * env;
    s[i] = static_cast<int16_t>(std::lround(v * 32767.f));
  }
  return std::make_shared<AudioClip>(std::move(name), 1, frequency, std::move(s));
}
