#pragma once
// The command line of the pondrel binary.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct LaunchOptions {
  std::string configFile;
  std::string dataDir;
  std::string logFile;
  bool headless = false;
  bool fast = false;
  double runSeconds = -1;
  std::string inputScript;
  int windowWidth = 540, windowHeight = 960;
  bool windowGiven = false;  // --window: this size rather than the one the window had last time
  std::string screenshotFile;
  double screenshotAt = -1;
  bool dumpTexts = false;  // each screenshot's laid-out texts beside it (frame_texts.h)
  std::vector<std::string> demo;  // name and its arguments
  std::optional<uint64_t> seed;   // of the engine's random numbers; none: a fresh seed each run
  bool reminderAgent = false;     // wait for the scheduled reminder, show it, exit
};

// Parses argv. Returns an exit code to stop with (0 for --help/--version), or nullopt to go on.
std::optional<int> ParseOptions(int argc, char** argv, LaunchOptions& out);
