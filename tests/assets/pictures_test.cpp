// The generated pictures: the sizes the renderer and the interface expect, and colourings that match the
// kinds' names.
#include <gtest/gtest.h>

#include <fstream>

#include "assets/resource_files.h"
#include "state/catalogue.h"

using resources::Png;

namespace {

// A failed read is reported with its path and the caller still gets a Png, one with zero sizes and
// no pixels. EXPECT is used because gtest's ASSERT macros cannot return from a function that has a
// result.
Png Load(const std::string& rel) {
  Png p;
  EXPECT_TRUE(resources::LoadPng(resources::Dir() + "/" + rel, p)) << rel;
  return p;
}

// Pixel counts while Shares runs, fractions from 0 to 1 once it returns. They may add up to less
// than 1, because a pixel that fits no hue is still counted in the total.
struct Coverage {
  float red = 0, dark = 0, white = 0, blueGrey = 0, yellow = 0, orange = 0;
};

// Shares of the flank of a body texture (the snout, the tail root and the eye strip left out) by hue.
Coverage Shares(const Png& p) {
  Coverage c;
  int n = 0;
  // All rows are read, but only the columns from 15% up to 80% of the width: at 256 pixels those
  // are columns 38 to 203.
  for (int y = 0; y < p.height; ++y)
    for (int x = p.width * 15 / 100; x < p.width * 80 / 100; ++x) {
      // The picture's own channel count is the stride, so an alpha channel would be stepped over.
      const uint8_t* px = &p.pixels[(static_cast<size_t>(y) * p.width + x) * p.channels];
      const int r = px[0], g = px[1], b = px[2];
      ++n;
      // The first match wins, so the order decides where the ranges overlap. A pixel of (200, 85,
      // 40) fits both red and orange and counts as red; (200, 155, 60) fits both orange and yellow
      // and counts as orange.
      if (r < 70 && g < 70 && b < 70)
        c.dark += 1;
      else if (r > 150 && g < 90 && b < 80)
        c.red += 1;
      else if (r > 190 && g > 80 && g < 160 && b < 80)
        c.orange += 1;
      else if (r > 170 && g > 150 && b < 110)
        c.yellow += 1;
      else if (r > 185 && g > 185 && b > 175)
        c.white += 1;
      else if (b > r + 12 && b > 90)
        c.blueGrey += 1;
    }
  c.red /= n;
  c.dark /= n;
  c.white /= n;
  c.blueGrey /= n;
  c.yellow /= n;
  c.orange /= n;
  return c;
}

}  // namespace

// Builds one table of paths with expected sizes and channel counts, then loads each picture once.
// Three channels mean no alpha: bodies, backgrounds and substrates are opaque, the rest carry
// transparency.
TEST(Pictures, HaveTheSizesTheGameLoads) {
  struct Case {
    std::string path;
    int w, h, channels;
  };
  std::vector<Case> cases;
  char num[16];
  for (int id = 0; id < catalogue::FISH_TYPE_NUM; ++id) {
    // Body and fin files use a number padded to two digits, thumbnails a plain one: id 3 gives
    // body_03.png and fin_03.png but thumb3.png.
    std::snprintf(num, sizeof num, "%02d", id);
    cases.push_back({std::string("fish/body_") + num + ".png", 256, 256, 3});
    cases.push_back({std::string("fish/fin_") + num + ".png", 128, 128, 4});
    cases.push_back({"thumbs/thumb" + std::to_string(id) + ".png", 256, 256, 4});
  }
  for (int b = 0; b < 8; ++b) cases.push_back({"backgrounds/bg" + std::to_string(b) + ".png", 512, 1024, 3});
  for (int s = 0; s < 5; ++s) cases.push_back({"substrates/substrate" + std::to_string(s) + ".png", 512, 512, 3});
  // Decorations and plants are numbered from 1 up to and including their count, unlike the fish,
  // backgrounds and substrates, which start at 0.
  for (int d = 1; d <= catalogue::DECO_NUM; ++d)
    cases.push_back({"thumbs/deco" + std::to_string(d) + ".png", 256, 256, 4});
  for (int p = 1; p <= catalogue::PLANT_NUM; ++p)
    cases.push_back({"thumbs/plant" + std::to_string(p) + ".png", 256, 256, 4});
  for (auto [name, w, h] : std::vector<std::tuple<std::string, int, int>>{{"ripple", 256, 256},
                                                                          {"bubble", 64, 64},
                                                                          {"sparkle", 64, 64},
                                                                          {"panel", 96, 96},
                                                                          {"button", 96, 96},
                                                                          {"coin", 128, 128},
                                                                          {"hand", 128, 128},
                                                                          {"battery", 112, 48},
                                                                          {"charging", 64, 64},
                                                                          {"white", 8, 8}})
    cases.push_back({"sprites/" + name + ".png", w, h, 4});
  // These are EXPECT checks so that one wrong picture does not hide the others; the path in the
  // message tells them apart.
  for (const Case& c : cases) {
    const Png p = Load(c.path);
    EXPECT_EQ(p.width, c.w) << c.path;
    EXPECT_EQ(p.height, c.h) << c.path;
    EXPECT_EQ(p.channels, c.channels) << c.path;
  }
}

// Ties a fish id to its colouring: if the textures were generated in another order, the body file
// of an id would show the wrong hues.
TEST(Pictures, ColouringsFollowTheKindsInTableOrder) {
  // The id picks the file and the name appears only in the failure message. The check can be a
  // plain function pointer because the lambdas below capture nothing.
  struct Case {
    int id;
    const char* name;
    bool (*check)(const Coverage&);
  };
  // The limits are loose shares of the flank, not exact values. Shares of 0.5 red and 0.3 white
  // pass for id 0 but fail for id 1, which wants more white than red.
  const Case cases[] = {
      {0, "Red&White Ryukin", [](const Coverage& c) { return c.red > 0.3f && c.white > 0.15f; }},
      {1, "White&Red Ryukin", [](const Coverage& c) { return c.white > c.red && c.red > 0.05f; }},
      {2, "Red Ryukin", [](const Coverage& c) { return c.red > 0.8f; }},
      {3, "Orange Ryukin", [](const Coverage& c) { return c.orange > 0.6f; }},
      {4, "Calico Ryukin #1", [](const Coverage& c) { return c.red > 0.05f && c.dark > 0.03f && c.blueGrey > 0.1f; }},
      {11, "Black Ranchu", [](const Coverage& c) { return c.dark > 0.5f; }},
      {12, "Black Moor", [](const Coverage& c) { return c.dark > 0.5f; }},
      {15, "Shubunkin #1", [](const Coverage& c) { return c.blueGrey > 0.2f && c.dark > 0.03f; }},
      {25, "Red Cap Oranda", [](const Coverage& c) { return c.white > 0.7f && c.red < 0.12f; }},
      {29, "Yellow Comet #3", [](const Coverage& c) { return c.yellow > 0.6f; }},
      {30, "White Comet #4", [](const Coverage& c) { return c.white > 0.8f; }},
  };
  char num[16];
  for (const Case& c : cases) {
    std::snprintf(num, sizeof num, "%02d", c.id);
    const Coverage cov = Shares(Load(std::string("fish/body_") + num + ".png"));
    // All six shares are printed, so a failure shows which hue took the pixels that were expected
    // elsewhere.
    EXPECT_TRUE(c.check(cov)) << c.name << ": red " << cov.red << " orange " << cov.orange << " yellow " << cov.yellow
                              << " white " << cov.white << " blue-grey " << cov.blueGrey << " dark " << cov.dark;
  }
}

// Complements the table check for id 25: Shares starts at column 38 of 256, so it never sees the
// crown sampled here.
TEST(Pictures, RedCapIsRedOnTheCrownOnly) {
  const Png p = Load("fish/body_25.png");
  // Takes a point as fractions of width and height, which must stay below 1. On a 256 by 256 body,
  // (0.12, 0.5) is column 30, row 128. The stride of 3 relies on body textures having no alpha.
  auto at = [&](float u, float v) {
    const uint8_t* px = &p.pixels[(static_cast<size_t>(v * p.height) * p.width + static_cast<size_t>(u * p.width)) * 3];
    return std::array<int, 3>{px[0], px[1], px[2]};
  };
  const auto crown = at(0.12f, 0.5f), flank = at(0.5f, 0.3f);
  EXPECT_GT(crown[0], 150);
  EXPECT_LT(crown[1], 100);
  // Green is the channel that tells white from red here, since both are high in red.
  EXPECT_GT(flank[1], 180) << "the body stays white";
}

TEST(Pictures, ThumbnailsShowAFishOnClearGround) {
  for (int id = 0; id < catalogue::FISH_TYPE_NUM; ++id) {
    const Png p = Load("thumbs/thumb" + std::to_string(id) + ".png");
    size_t opaque = 0;
    // Each comparison adds 0 or 1, counting pixels with alpha above 200; soft edges below that are
    // left out. At 256 by 256 the limits below allow roughly 3,300 to 45,900 such pixels.
    for (size_t i = 0; i < static_cast<size_t>(p.width) * p.height; ++i) opaque += p.pixels[i * 4 + 3] > 200;
    const float share = static_cast<float>(opaque) / (p.width * p.height);
    EXPECT_GT(share, 0.05f) << "thumb" << id;
    EXPECT_LT(share, 0.7f) << "thumb" << id;
    // Index 3 is the alpha of the first pixel, the top left corner.
    EXPECT_EQ(p.pixels[3], 0) << "thumb" << id << " corner is transparent";
  }
}

// Compares the left-right wrap with the picture's own texture, so a coarse substrate may have a
// larger step at its edge than a smooth one. The loop starts at 1, so substrate0 is not held to
// this.
TEST(Pictures, SubstratesTileWithoutASeam) {
  for (int s = 1; s < 5; ++s) {
    const Png p = Load("substrates/substrate" + std::to_string(s) + ".png");
    // The step across the wrap should look like any step between neighbouring columns.
    auto columnStep = [&](int a, int b) {
      // Sums the absolute differences of the three channels over all rows, then divides by the
      // height, giving the mean step per row. The bytes are promoted to int before subtracting, so
      // a negative difference does not wrap.
      double sum = 0;
      for (int y = 0; y < p.height; ++y)
        for (int c = 0; c < 3; ++c)
          sum += std::abs(p.pixels[(static_cast<size_t>(y) * p.width + a) * 3 + c] -
                          p.pixels[(static_cast<size_t>(y) * p.width + b) * 3 + c]);
      return sum / p.height;
    };
    // The mean over all neighbouring pairs, one fewer than the columns: 511 pairs for 512 columns.
    // With a mean of 12, the wrap step must stay below 24.
    double inner = 0;
    for (int x = 0; x + 1 < p.width; ++x) inner += columnStep(x, x + 1);
    inner /= p.width - 1;
    EXPECT_LT(columnStep(p.width - 1, 0), inner * 2.0) << "substrate" << s;
  }
}
