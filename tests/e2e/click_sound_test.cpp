// Real X input to real sound: xdotool clicks the scene demo's window under Xvfb, and OpenAL Soft's wave
// writer records the click tone next to the looping water tone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/audio/audio_clip.h"
#include "support/temp_dir.h"
#include "support/tone_energy.h"

namespace {

// Runs the game for 4 seconds and returns the recorded sound as samples from -1 to 1. A failed run
// or an unreadable recording gives an empty vector, which the caller's size checks turn into a
// test failure.
std::vector<float> Record(const std::string& dir, bool click) {
  const std::string wav = dir + "/out.wav", conf = dir + "/alsoft.conf", script = dir + "/run.sh";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // shell starts. The frequency must match the 22050 passed to ToneEnergy.
  std::ofstream(conf) << "[general]\nchannels=mono\nfrequency=22050\n[wave]\nfile=" << wav << "\n";
  std::ofstream(script) << "set -e\n"
                        << std::string(PONDREL_BINARY_DIR) << "/pondrel --data-dir " << dir
                        << "/data --demo scene standin"
                        << " --run-seconds 4 > " << dir << "/log.txt 2>&1 &\n"
                        << "pid=$!\n"
                        << (click ? "wid=$(xdotool search --sync --name Pondrel | head -1)\n"
                                    "sleep 1.5\n"
                                    "xdotool mousemove --window \"$wid\" 270 480 click 1\n"
                                  : "")
                        << "wait $pid\n";
  // The wave driver writes to the file named in the configuration, so no sound card is needed.
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=wave ALSOFT_CONF=" + conf +
                          " xvfb-run -a -s '-screen 0 1280x1024x24' sh " + script;
  if (std::system(cmd.c_str()) != 0) return {};
  std::ifstream in(wav, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  auto clip = AudioClip::FromWav("out", bytes, error);
  if (!clip) return {};
  std::vector<float> mono(clip->samplesPerChannel());
  // Samples are interleaved, so stepping by the channel count takes the first channel of each
  // frame.
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = clip->samples()[i * clip->channels()] / 32768.f;
  return mono;
}

TEST(ClickSoundTest, AClickInTheWindowSoundsTheClick) {
  if (std::system("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "xdotool missing";
  TempDir a, b;
  // Separate directories keep the two runs from sharing saved data or a recording.
  const auto clicked = Record(a.path(), true), quiet = Record(b.path(), false);
  ASSERT_GT(clicked.size(), 22050u);
  ASSERT_GT(quiet.size(), 22050u);
  // 3100 Hz is the noise floor the two tones are measured against; the tiny addend keeps it above
  // zero in a silent recording.
  const double off = ToneEnergy(clicked, 22050, 3100) + 1e-12;
  EXPECT_GT(ToneEnergy(clicked, 22050, 180), 100 * off) << "the water loop is not in the recording";
  EXPECT_GT(ToneEnergy(clicked, 22050, 1760), 20 * off) << "the click is not in the recording";
  EXPECT_GT(ToneEnergy(clicked, 22050, 1760), 20 * ToneEnergy(quiet, 22050, 1760)) << "no click, still a click?";
}

}  // namespace
