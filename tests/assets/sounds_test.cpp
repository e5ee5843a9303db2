// The generated sounds: format, lengths, and loops that join without a click.
#include <gtest/gtest.h>

#include <cstdlib>

#include "assets/resource_files.h"

namespace {

resources::Wav Load(const std::string& name) {
  resources::Wav w;
  std::string error;
  EXPECT_TRUE(resources::LoadWav(resources::Dir() + "/sounds/" + name + ".wav", w, error)) << name << ": " << error;
  return w;
}

}  // namespace

TEST(Sounds, EveryClipLoopsWithoutAClickAndHasItsLength) {
  struct Case {
    const char* name;
    double minSeconds, maxSeconds;
  };
  // Shortest and longest length allowed in seconds: the water and music are long loops, the last
  // two are brief one-shots.
  const Case cases[] = {{"water", 10, 40}, {"bgm1", 60, 90}, {"bgm2", 60, 90},     {"bgm3", 60, 90},
                        {"bgm4", 60, 90},  {"bgm5", 60, 90}, {"click", 0.02, 0.3}, {"feed", 0.1, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const resources::Wav w = Load(c.name);
    // These are ASSERTs because the rest depends on them: the rate is a divisor below, and one
    // channel makes the sample count equal the frame count. At 22050 Hz, 10 seconds is 220,500
    // samples.
    ASSERT_EQ(w.sampleRate, 22050);
    ASSERT_EQ(w.channels, 1);
    ASSERT_EQ(w.bits, 16);
    const double seconds = static_cast<double>(w.samples.size()) / w.sampleRate;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    int largest = 0, peak = 0;
    for (size_t i = 0; i + 1 < w.samples.size(); ++i) {
      largest = std::max(largest, std::abs(w.samples[i + 1] - w.samples[i]));
      peak = std::max(peak, std::abs(static_cast<int>(w.samples[i])));
    }
    // The join is judged against the clip's own steps: if the largest step inside is 900, a jump
    // of 901 from the end back to the start fails.
    const int seam = std::abs(w.samples.front() - w.samples.back());
    EXPECT_LE(seam, largest) << "the step from the last sample to the first is a click";
    EXPECT_GT(peak, 3000) << "audible";
    EXPECT_LT(peak, 32000) << "not clipped";
  }
}

// The limit of 200 is about 0.6% of 16-bit full scale.
TEST(Sounds, OneShotsStartAndEndInSilence) {
  for (const char* name : {"click", "feed"}) {
    const resources::Wav w = Load(name);
    EXPECT_LT(std::abs(w.samples.front()), 200) << name;
    EXPECT_LT(std::abs(w.samples.back()), 200) << name;
  }
}
