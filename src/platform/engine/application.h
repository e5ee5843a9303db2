#pragma once
// Application: app-wide settings and requests that the App loop and the platform backends honour.
#include <atomic>
#include <string>

#include "core/static_reset.h"

class Application {
 public:
  static int targetFrameRate() { return targetFrameRate_; }
  static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : 30; }
  static int vSyncCount() { return vSyncCount_; }
  static void SetVSyncCount(int n) { vSyncCount_ = n; }
  static std::string version() { return PONDREL_VERSION; }
  // The folder of the save file and other per-user files.
  static const std::string& persistentDataPath() { return dataPath_; }
  static void SetPersistentDataPath(const std::string& path) { dataPath_ = path; }
  // The folder of the packaged pictures, models and sounds.
  static const std::string& resourcesPath() { return resourcesPath_; }
  static void SetResourcesPath(const std::string& path) { resourcesPath_ = path; }
  // False while the save file cannot be read at start: then no component writes into the data folder.
  static bool dataFolderWritable() { return dataFolderWritable_; }
  static void SetDataFolderWritable(bool writable) { dataFolderWritable_ = writable; }
  static bool isPaused() { return paused_; }
  static void SetPaused(bool paused) { paused_ = paused; }
  // Asks the App to end after the current frame.
  static void Quit(int exitCode = 0) {
    quitRequested_ = true;
    exitCode_ = exitCode;
  }
  static bool quitRequested() { return quitRequested_; }
  static int exitCode() { return exitCode_; }
  static void Reset() {
    quitRequested_ = false;
    exitCode_ = 0;
    paused_ = false;
    targetFrameRate_ = 30;
    vSyncCount_ = 0;
    dataFolderWritable_ = true;
  }
  static inline const StaticReset staticReset_{Layer::Engine, &Reset};

 private:
  static inline int targetFrameRate_ = 30;
  static inline int vSyncCount_ = 0;
  static inline std::string dataPath_ = ".";
  static inline std::string resourcesPath_ = ".";
  static inline bool paused_ = false;
  static inline std::atomic<bool> dataFolderWritable_{true};
  static inline bool quitRequested_ = false;
  static inline int exitCode_ = 0;
};
