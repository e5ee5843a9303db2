// Generation is deterministic: running the generator again writes the same bytes as the build did.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "assets/resource_files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

TEST(Generation, RunningAgainGivesTheSameBytes) {
  TempDir dir;
  const std::string gen = std::string(PONDREL_BINARY_DIR) + "/src/assets/pondrel_assetgen";
  ASSERT_TRUE(fs::exists(gen)) << gen;
  const std::string cmd = "'" + gen + "' --out '" + dir.path() + "/res' > /dev/null";
  // The run goes over a tree with a file an older generator may have left; it must not linger.
  fs::create_directories(dir.path() + "/res/models");
  WriteFile(dir.path() + "/res/models/old.glb", "stale");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_FALSE(fs::exists(dir.path() + "/res/models/old.glb"));
  const char* const generated[] = {"models",     "fish",    "thumbs", "backgrounds",
                                   "substrates", "sprites", "sounds", "icons"};
  size_t files = 0;
  for (const char* sub : generated)
    for (const auto& e : fs::recursive_directory_iterator(resources::Dir() + "/" + sub)) {
      if (!e.is_regular_file()) continue;
      const fs::path rel = fs::relative(e.path(), resources::Dir());
      ++files;
      ASSERT_TRUE(fs::exists(dir.path() + "/res/" + rel.string())) << rel << " was not written again";
      EXPECT_TRUE(resources::ReadBytes(e.path()) == resources::ReadBytes(dir.path() + "/res/" + rel.string()))
          << rel << " differs between runs";
    }
  EXPECT_GT(files, 100u);
  // And nothing extra: the second tree has exactly the same files.
  size_t again = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir.path() + "/res")) again += e.is_regular_file();
  EXPECT_EQ(again, files);
}

TEST(Generation, RefusesAMissingOutputFolderArgument) {
  const std::string gen = std::string(PONDREL_BINARY_DIR) + "/src/assets/pondrel_assetgen";
  EXPECT_NE(std::system(("'" + gen + "' 2> /dev/null").c_str()), 0);
}
