// The built binary: the UI demo driven by an --input script that clicks elements by path and types.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.h"

namespace {
TEST(UiDemoBinary, InputScriptClicksTypesAndScrolls) {
  const std::string binary = std::string(PONDREL_BINARY_DIR) + "/pondrel";
  if (!std::filesystem::exists(binary)) GTEST_SKIP() << "pondrel is not built";
  TempDir dir;
  WriteFile(dir.File("input.txt"),
            "at 0.5 click Canvas/Panel/OK\n"
            "at 1 click UI/Panel/Cancel\n"
            "at 1.5 click Panel/InputField\n"
            "at 2 type AB12\n"
            "at 2.5 click Panel/OK\n"
            "at 3 click Panel/Scroll View/Viewport/Content/Button3\n"
            "at 3.5 click Panel/Scroll View/Viewport/Content/Button30\n");
  const std::string cmd = "'" + binary + "' --headless --fast --demo ui --data-dir '" + dir.path() + "' --log '" +
                          dir.File("log.txt") + "' --input '" + dir.File("input.txt") +
                          "' --run-seconds 5 > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string log = ReadFile(dir.File("log.txt"));
  auto at = [&](const std::string& s) { return log.find(s); };
  ASSERT_NE(at("ui demo: OK"), std::string::npos) << log;
  EXPECT_LT(at("ui demo: OK"), at("ui demo: Cancel"));
  // Pressing OK ends the edit of the field, which reports the typed code.
  EXPECT_NE(at("ui demo: code AB12"), std::string::npos) << log;
  EXPECT_NE(at("ui demo: row 3"), std::string::npos) << log;
  // Row 30 lies below the list's viewport: the click scrolls it into view first, as a player would.
  EXPECT_GT(at("ui demo: row 30"), at("ui demo: row 3")) << log;
  EXPECT_EQ(at("nothing takes hits"), std::string::npos) << log;
}
}  // namespace
