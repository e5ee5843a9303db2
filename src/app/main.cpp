// pondrel: the game's entry point. Parses the command line, reads the settings, picks the data folder and
// runs the game headless or in a window.
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/desktop_services.h"
#include "app/game_hooks.h"
#include "app/options.h"
#include "app/runner.h"
#include "app/settings_loader.h"
#include "core/paths.h"
#include "core/settings.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "state/data_manager.h"

namespace {
// Packaged pictures, models and sounds: next to the binary in the build tree, or ../share/pondrel installed.
std::string FindResources() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "resources";
  const auto dir = exe.parent_path();
  for (const auto& candidate : {dir / "resources", dir / ".." / "share" / "pondrel", dir / ".." / "resources"}) {
    if (std::filesystem::is_directory(candidate, ec)) return std::filesystem::weakly_canonical(candidate).string();
  }
  return (dir / "resources").string();
}
}  // namespace

int main(int argc, char** argv) {
  // Decoded pictures and sounds are freed once the GL driver and OpenAL hold them. A fixed threshold keeps
  // such large blocks in their own mappings, so freeing them gives the memory back; glibc's moving
  // threshold would otherwise keep them in the heap after the first one is freed.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  LaunchOptions options;
  if (auto code = ParseOptions(argc, argv, options)) return *code;

  if (!options.configFile.empty()) {
    std::string error;
    if (!LoadSettingsFile(options.configFile, Settings::Get(), error)) {
      std::fprintf(stderr, "pondrel: %s\n", error.c_str());
      return 2;
    }
  }
  const std::string dataDir = options.dataDir.empty() ? Paths::DefaultDataDir() : options.dataDir;
  if (!Paths::EnsureDir(dataDir)) {
    std::fprintf(stderr, "pondrel: cannot create the data folder %s\n", Debug::EscapeControls(dataDir).c_str());
    return 2;
  }
  if (options.reminderAgent) return RunReminderAgent(std::filesystem::absolute(dataDir).string());
  Application::SetPersistentDataPath(std::filesystem::absolute(dataDir).string());
  Application::SetResourcesPath(FindResources());
  DataManager::Open(Application::persistentDataPath());
  InstallGameHooks();
  if (!options.logFile.empty() && !Debug::OpenLogFile(options.logFile)) {
    std::fprintf(stderr, "pondrel: cannot open the log file %s\n", Debug::EscapeControls(options.logFile).c_str());
    return 2;
  }
  Debug::Log(std::string("pondrel ") + PONDREL_VERSION + " data=" + Application::persistentDataPath());
  // A save that cannot be read whole is reported here, once, and left as it is: until the player chooses,
  // nothing is written into the data folder.
  if (const auto problem = DataManager::CheckSaveAtStart(); problem.health != DataManager::SaveHealth::Ok) {
    Debug::LogError(problem.reason);
    Application::SetDataFolderWritable(false);
  }
  if (options.seed) Random::FixState(*options.seed);
  // SIGTERM and Ctrl-C end the game as the quit confirmation does, so the reminder is still scheduled.
  // A second signal, or a game stuck in a system call for 10 s, ends the process at once.
  const auto quit = [](int sig) {
    Application::Quit(0);
    signal(sig, SIG_DFL);
    alarm(10);
  };
  signal(SIGTERM, quit);
  signal(SIGINT, quit);
  // Scripted and timed runs are automation, like headless ones.
  StartDesktopServices(options.headless || options.runSeconds >= 0 || !options.inputScript.empty() ||
                       !options.screenshotFile.empty());
  const int code = options.headless ? RunHeadless(options) : RunWindowed(options);
  StopDesktopServices();
  Debug::CloseLogFile();
  return code;
}
