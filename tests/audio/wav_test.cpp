/*
 * Checks how AudioClip decodes sound, from WAV bytes assembled in memory and from an Ogg Vorbis
 * file written by sox. The WAV cases compare exact 16-bit samples and expect malformed input to
 * give a null clip with an error message. The Ogg case checks rate, length and loudness, then that
 * samples survive being released.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/audio/audio_clip.h"
#include "support/temp_dir.h"

namespace {

// Builds a minimal WAV: RIFF header, a format chunk and one data chunk holding the given bytes
// unchanged. The fields are not checked against each other, so callers can also describe
// impossible formats. With truncateChunk the data chunk claims 100 bytes more than follow.
std::vector<uint8_t> Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                         const std::vector<uint8_t>& data, bool truncateChunk = false) {
  std::vector<uint8_t> b;
  // Writes the lowest byte first by shifting, so the result is little-endian on any host.
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size is left at 0, so the good cases also show that the decoder does not depend on
  // it.
  put32(0);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(format);
  put16(channels);
  put32(rate);
  // Bytes per second, then bytes per frame: 22050 Hz in 16-bit stereo gives 88200 and 4.
  put32(rate * channels * bits / 8);
  put16(static_cast<uint16_t>(channels * bits / 8));
  put16(bits);
  tag("data");
  put32(static_cast<uint32_t>(data.size() + (truncateChunk ? 100 : 0)));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

TEST(WavTest, ReadsPcmAndFloatAndRejectsBrokenFiles) {
  std::string error;
  // The bytes 00 80 are the lowest 16-bit value and ff 7f the highest. Eight bytes at four per
  // stereo frame make two frames.
  auto pcm16 = AudioClip::FromWav("a", Wav(1, 2, 22050, 16, {0x00, 0x80, 0xff, 0x7f, 0, 0, 0, 0}), error);
  ASSERT_NE(pcm16, nullptr) << error;
  EXPECT_EQ(pcm16->channels(), 2);
  EXPECT_EQ(pcm16->samplesPerChannel(), 2);
  EXPECT_EQ(pcm16->samples()[0], -32768);
  EXPECT_EQ(pcm16->samples()[1], 32767);
  EXPECT_FLOAT_EQ(pcm16->length(), 2.f / 22050);

  auto pcm8 = AudioClip::FromWav("b", Wav(1, 1, 8000, 8, {128, 255, 0}), error);
  ASSERT_NE(pcm8, nullptr);
  // 8-bit WAV is unsigned with silence at 128, so each byte has 128 taken off and is scaled by
  // 256: 255 becomes 32512 and 0 becomes -32768.
  EXPECT_EQ(pcm8->samples(), (std::vector<int16_t>{0, 127 << 8, -32768}));

  std::vector<uint8_t> f(8);
  const float vals[2] = {0.5f, -2.f};
  std::memcpy(f.data(), vals, 8);
  auto flt = AudioClip::FromWav("c", Wav(3, 1, 44100, 32, f), error);
  ASSERT_NE(flt, nullptr);
  // Half of 32767 is 16383.5, rounded to 16384. The -2 below is limited to -1 first, hence -32767
  // and not -32768.
  EXPECT_EQ(flt->samples()[0], 16384);
  EXPECT_EQ(flt->samples()[1], -32767);  // clamped

  // In order: no bytes, a bare tag, a data chunk claiming 102 bytes where 2 follow, six channels,
  // format 2 with 4 bits, and a sample rate of zero.
  for (const auto& bad : {std::vector<uint8_t>{}, std::vector<uint8_t>{'R', 'I', 'F', 'F'},
                          Wav(1, 1, 8000, 16, {1, 2}, /*truncateChunk=*/true), Wav(1, 6, 8000, 16, {1, 2}),
                          Wav(2, 1, 8000, 4, {1, 2}), Wav(1, 1, 0, 16, {1, 2})}) {
    // Cleared each time, or a message left by the previous case would satisfy the check below.
    error.clear();
    EXPECT_EQ(AudioClip::FromWav("bad", bad, error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace

namespace {

// Ogg Vorbis through stb_vorbis: a sox-made tone decodes to the right rate, channels and length.
TEST(OggTest, DecodesVorbisAndRejectsGarbage) {
  TempDir dir;
  const std::string ogg = dir.path() + "/tone.ogg";
  // Any failure of the command, including sox not being installed, skips the test, because the
  // decoder has then nothing to read.
  if (std::system(("sox -n -r 22050 -c 1 " + ogg + " synth 0.5 sine 440 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "sox cannot write Ogg Vorbis here";
  }
  auto clip = AudioClip::LoadFromFile(ogg);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 22050);
  EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
  int16_t peak = 0;
  for (int16_t s : clip->samples()) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
  EXPECT_GT(peak, 10000);
  // Once the sound device holds them, a file's samples are freed and read again when asked; the length
  // stays known meanwhile. A clip made in memory keeps its samples.
  const std::vector<int16_t> decoded = clip->samples();
  // The decoded samples were copied beforehand, so the comparison below is with the first decoding
  // and not with the reloaded data itself.
  clip->ReleaseSamples();
  EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
  EXPECT_EQ(clip->samples(), decoded);
  auto tone = AudioClip::Tone("tone", 440, 0.1f);
  const std::vector<int16_t> made = tone->samples();
  tone->ReleaseSamples();
  EXPECT_EQ(tone->samples(), made);

  // The text begins with the real Ogg page marker, so recognising the file type is not enough to
  // accept it.
  const std::string bad = dir.path() + "/bad.ogg";
  FILE* f = std::fopen(bad.c_str(), "w");
  std::fputs("OggS but not really", f);
  std::fclose(f);
  EXPECT_EQ(AudioClip::LoadFromFile(bad), nullptr);
  EXPECT_EQ(AudioClip::LoadFromFile(dir.path() + "/missing.wav"), nullptr);
}

}  // namespace
