#pragma once
// Debug: the app's log. Every line goes to stderr, to the --log file if one is open, and to the listeners
// (condition, stackTrace, type) on the main thread. Lines logged on other threads are queued and handed to
// the listeners at the start of the next frame. A listener may also take the exception itself: the one passed
// to LogException(const std::exception&) on the main thread, nullptr for every other line, so callers can
// react to an error's type instead of its wording.
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/assert.h"

enum class LogType { Log, Warning, Error, Exception, Assert };

class Debug {
 public:
  using Listener = std::function<void(const std::string& condition, const std::string& stackTrace, LogType type)>;
  using ExceptionListener = std::function<void(const std::string& condition, const std::string& stackTrace,
                                               LogType type, const std::exception* exception)>;

  static void Log(const std::string& message);
  static void LogWarning(const std::string& message);
  static void LogError(const std::string& message);
  // The condition is "<TypeName>: <what()>", as engines report an uncaught exception.
  static void LogException(const std::exception& e);
  static void LogException(const std::string& typeName, const std::string& message);
  // `text` with every control character written as an escape (\n, \x1b, ...): what the sinks write, so a
  // path or a setting can never start a line of its own or drive the terminal.
  static std::string EscapeControls(std::string_view text);

  static int AddListener(Listener listener);
  static int AddListener(ExceptionListener listener);
  static void RemoveListener(int id);
  static void RemoveAllListeners();
  // No listeners, no log file, nothing queued, stderr on (tests).
  static void Reset();

  // Also write every line to this file (append). Returns false if it cannot be opened.
  static bool OpenLogFile(const std::string& path);
  static void CloseLogFile();
  // Silences stderr (benchmarks); the file and listeners still receive every line.
  static void SetStderrEnabled(bool enabled);
  // Marks the calling thread as the main thread; the App does this at start.
  static void SetMainThread();
  // Hands lines queued by other threads to the listeners; the App calls it once per frame.
  static void DispatchQueued();

  static std::string ExceptionTypeName(const std::exception& e);
};
