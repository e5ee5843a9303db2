/*
 * Declares the command line with CLI11, binding options directly to fields of LaunchOptions, then
 * parses argv in one go. The window size takes a detour: it is read as a string and split into
 * numbers after parsing. The caller gets an exit code when the process should stop, or nullopt
 * with the fields filled. A field whose option is absent keeps the value it came in with, apart
 * from the screenshot time, which gets a default when a screenshot is asked for.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <cstdio>

std::optional<int> ParseOptions(int argc, char** argv, LaunchOptions& o) {
  CLI::App cli{"Pondrel: a goldfish tank that lives by the calendar", "pondrel"};
  cli.footer(
      "Keys: Tab, Shift+Tab and the arrows move the focus, Enter or Space presses, Escape goes back (on the\n"
      "main screen it asks whether to quit), F11 toggles fullscreen. The language follows LC_ALL, LC_MESSAGES\n"
      "or LANG (Japanese for ja*) until it is chosen in the settings. By default the game asks ntp.nict.jp and\n"
      "time.google.com (NTP), then time.nist.gov (Daytime) for the date; --config with time.ntp_servers and\n"
      "time.daytime_server names others. The save file is DIR/PondrelData.svk.\n"
      "More in the manual page pondrel(6) (man pondrel).");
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
  // Refusing negative numbers keeps the default of -1 distinct from a given value; main counts 0
  // and above as a timed run.
  cli.add_option("--run-seconds", o.runSeconds, "exit 0 after this many seconds")->check(CLI::NonNegativeNumber);
  cli.add_option("--input", o.inputScript, "timed input script, one event a line (see pondrel(6))")->check(CLI::ExistingFile);
  cli.add_option("--window", window, "window size WxH (default 540x960, shrunk to fit the screen)");
  cli.add_option("--screenshot", o.screenshotFile, "write a PNG of the window (at its size) at --screenshot-at, then exit");
  cli.add_option("--screenshot-at", o.screenshotAt, "game time of the screenshot in seconds")
      ->check(CLI::NonNegativeNumber);
  cli.add_flag("--dump-texts", o.dumpTexts, "write each screenshot's laid-out texts beside it as NAME.texts.json");
  // Takes one to seven words, the demo's name and up to six arguments: "--demo tank 3 5" stores
  // tank, 3 and 5.
  cli.add_option("--demo", o.demo, "run a demo instead of the game: ui, scene, fish, tank [KIND...], tank closeup [KIND], "
                 "panel shop [POS], panel options [POS], video [alternate] (KIND: a fish kind 0-30)")
      ->expected(1, 7);
  cli.add_option("--seed", o.seed, "seed of the random numbers, for pictures that repeat run after run");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Prints the help, version or error text. CLI11's various error codes are folded into 2, which
    // main also returns for its own start-up errors.
    const int code = cli.exit(e);
    return code == 0 ? 0 : 2;
  }
  if (!window.empty()) {
    int w = 0, h = 0;
    char extra = 0;
    // The third conversion catches trailing text: 540x960 fills two fields and passes, 540x960px
    // fills three and is refused.
    if (std::sscanf(window.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192) {
      std::fprintf(stderr, "pondrel: --window expects WxH between 64 and 8192, got '%s'\n", window.c_str());
      return 2;
    }
    o.windowWidth = w;
    o.windowHeight = h;
    o.windowGiven = true;
  }
  // Still negative means the option was not given; an explicit 0 is kept.
  if (!o.screenshotFile.empty() && o.screenshotAt < 0) o.screenshotAt = 1.0;
  return std::nullopt;
}
