#include "app/options.h"

#include <CLI/CLI.hpp>
#include <cstdio>

std::optional<int> ParseOptions(int argc, char** argv, LaunchOptions& o) {
  CLI::App cli{"Pondrel: a goldfish tank that lives by the calendar", "pondrel"};
  cli.set_version_flag("--version", std::string("pondrel ") + PONDREL_VERSION);
  std::string window;
  cli.add_option("--config", o.configFile, "JSON settings file overriding the built-in deployment settings")
      ->check(CLI::ExistingFile);
  // An empty folder name is a mistake in a script, not a request for the default folder.
  const CLI::Validator nonEmpty(
      [](std::string& s) { return s.empty() ? std::string("an empty folder name; leave the option out instead") : ""; },
      "DIR");
  cli.add_option("--data-dir", o.dataDir, "folder of the save file (default $XDG_DATA_HOME/pondrel)")->check(nonEmpty);
  cli.add_option("--log", o.logFile, "also write every log line to this file");
  cli.add_flag("--headless", o.headless, "no window: null renderer, null audio, scripted device");
  cli.add_flag("--reminder-agent", o.reminderAgent, "show the reminder left by the last run at its time, then exit");
  cli.add_flag("--fast", o.fast, "every frame advances time by exactly 1/30 s without waiting");
  cli.add_option("--run-seconds", o.runSeconds, "exit 0 after this many seconds")->check(CLI::NonNegativeNumber);
  cli.add_option("--input", o.inputScript, "timed input script (see README)")->check(CLI::ExistingFile);
  cli.add_option("--window", window, "window size WxH (default 540x960)");
  cli.add_option("--screenshot", o.screenshotFile, "write a PNG of the frame at --screenshot-at, then exit");
  cli.add_option("--screenshot-at", o.screenshotAt, "game time of the screenshot in seconds")
      ->check(CLI::NonNegativeNumber);
  cli.add_flag("--dump-texts", o.dumpTexts, "write each screenshot's laid-out texts beside it as NAME.texts.json");
  cli.add_option("--demo", o.demo, "run a demo instead of the game: ui, fish, scene, tank BG SUBSTRATE DECO PLANT")
      ->expected(1, 5);
  cli.add_option("--seed", o.seed, "seed of the random numbers, for pictures that repeat run after run");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = cli.exit(e);
    return code == 0 ? 0 : 2;
  }
  if (!window.empty()) {
    int w = 0, h = 0;
    char extra = 0;
    if (std::sscanf(window.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192) {
      std::fprintf(stderr, "pondrel: --window expects WxH between 64 and 8192, got '%s'\n", window.c_str());
      return 2;
    }
    o.windowWidth = w;
    o.windowHeight = h;
    o.windowGiven = true;
  }
  if (!o.screenshotFile.empty() && o.screenshotAt < 0) o.screenshotAt = 1.0;
  return std::nullopt;
}
