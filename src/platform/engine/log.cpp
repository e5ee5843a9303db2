/*
 * Sends each message to stderr, the open log file and the listeners. Write prints escaped text
 * under the mutex, then either calls Notify at once on the main thread or queues the line until
 * DispatchQueued passes it to Notify. Listeners run with the mutex released, so they may log or
 * change the listener list themselves. The shared state is one LogState, created on first use.
 */
#include "platform/engine/log.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/static_reset.h"

namespace {
struct Queued {
  std::string condition;
  std::string stackTrace;
  LogType type;
};

struct LogState {
  std::mutex mutex;  // guards the sinks and the queue; never held while a listener runs
  FILE* file = nullptr;
  bool stderrEnabled = true;
  // Until SetMainThread is called, the thread that first reaches State() counts as the main one.
  std::thread::id mainThread = std::this_thread::get_id();
  std::map<int, Debug::ExceptionListener> listeners;
  int nextId = 1;
  std::vector<Queued> queue;
  int dispatchDepth = 0;
};

LogState& State() {
  static LogState* s = new LogState();  // never destroyed: threads may log during exit
  return *s;
}

const char* Prefix(LogType t) {
  switch (t) {
    case LogType::Log: return "";
    case LogType::Warning: return "Warning: ";
    case LogType::Error: return "Error: ";
    case LogType::Exception: return "Exception: ";
    case LogType::Assert: return "Assert: ";
  }
  return "";
}

// Calls the listeners in id order on the calling thread, with the message unescaped.
void Notify(const std::string& condition, const std::string& stackTrace, LogType type,
            const std::exception* exception) {
  auto& s = State();
  // The depth counts nested calls. If a single listener logs on every call, levels 0 to 4 run it
  // five times; the sixth Notify sees depth 5 and returns, though Write has already printed that
  // line.
  if (s.dispatchDepth > 4) return;  // a listener that logs must not recurse without end
  std::vector<Debug::ExceptionListener> copy;
  {
    // The mutex is not recursive, so the listeners are copied under it and called after it is
    // released. A listener removed during the pass still receives the current line.
    std::lock_guard lock(s.mutex);
    for (auto& [id, l] : s.listeners) copy.push_back(l);
  }
  ++s.dispatchDepth;
  for (auto& l : copy) {
    try {
      l(condition, stackTrace, type, exception);
    } catch (const std::exception& e) {
      // Printed directly rather than through LogError, which would send the failure back to the
      // listener that threw.
      std::fprintf(stderr, "Error: log listener threw %s\n", e.what());
    }
  }
  --s.dispatchDepth;
}

void Write(const std::string& condition, const std::string& stackTrace, LogType type,
           const std::exception* exception = nullptr) {
  auto& s = State();
  bool onMain;
  {
    std::lock_guard lock(s.mutex);
    const std::string line = Debug::EscapeControls(condition);
    if (s.stderrEnabled) std::fprintf(stderr, "%s%s\n", Prefix(type), line.c_str());
    if (s.file) {
      std::fprintf(s.file, "%s%s\n", Prefix(type), line.c_str());
      // Flushed per line, so the file already holds the latest lines if the process aborts.
      std::fflush(s.file);
    }
    onMain = std::this_thread::get_id() == s.mainThread;
    // The exception pointer is not queued, since the exception may be gone by the time the line is
    // dispatched.
    if (!onMain) s.queue.push_back({condition, stackTrace, type});
  }
  if (onMain) Notify(condition, stackTrace, type, exception);
}
}  // namespace

void Debug::Log(const std::string& m) {
  Write(m, "", LogType::Log);
}
void Debug::LogWarning(const std::string& m) {
  Write(m, "", LogType::Warning);
}
void Debug::LogError(const std::string& m) {
  Write(m, "", LogType::Error);
}
void Debug::LogException(const std::exception& e) {
  // The pointer to e is good only during this call, so a listener must not keep it.
  Write(ExceptionTypeName(e) + ": " + e.what(), "", LogType::Exception, &e);
}
void Debug::LogException(const std::string& typeName, const std::string& message) {
  Write(typeName + ": " + message, "", LogType::Exception);
}

// Uses the dynamic type of e, so a derived exception caught by base reference reports its own
// name. __cxa_demangle allocates with malloc, hence std::free; if it fails, the mangled name is
// returned.
std::string Debug::ExceptionTypeName(const std::exception& e) {
  int status = 0;
  const char* mangled = typeid(e).name();
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? demangled.get() : mangled;
}

int Debug::AddListener(Listener listener) {
  return AddListener(ExceptionListener([l = std::move(listener)](const std::string& c, const std::string& st, LogType t,
                                                                 const std::exception*) { l(c, st, t); }));
}
int Debug::AddListener(ExceptionListener listener) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Ids are not reused, and Reset leaves the counter alone, so an old id cannot remove a newer
  // listener.
  const int id = s.nextId++;
  s.listeners.emplace(id, std::move(listener));
  return id;
}
void Debug::RemoveListener(int id) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.listeners.erase(id);
}
void Debug::RemoveAllListeners() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.listeners.clear();
}
// Leaves mainThread and nextId as they are.
void Debug::Reset() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.listeners.clear();
  s.queue.clear();
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.stderrEnabled = true;
  s.dispatchDepth = 0;
}

namespace {
const StaticReset reset(Layer::Engine, &Debug::Reset);
}  // namespace

bool Debug::OpenLogFile(const std::string& path) {
  auto& s = State();
  // Opened before the current file is closed, so a failed open leaves logging to the current file
  // intact.
  FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = f;
  return true;
}
void Debug::CloseLogFile() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}
void Debug::SetStderrEnabled(bool enabled) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.stderrEnabled = enabled;
}
void Debug::SetMainThread() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.mainThread = std::this_thread::get_id();
}
void Debug::DispatchQueued() {
  auto& s = State();
  std::vector<Queued> q;
  {
    std::lock_guard lock(s.mutex);
    if (s.queue.empty()) return;
    // The swap empties the queue while the lock is held briefly. Lines queued while the listeners
    // run wait for the next call.
    q.swap(s.queue);
  }
  for (auto& e : q) Notify(e.condition, e.stackTrace, e.type, nullptr);
}

// Bypasses Write, so it takes no mutex and works even if the failing thread holds it. The message
// ignores SetStderrEnabled and does not reach the log file.
void PondrelAssertFail(const char* expr, const char* message, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: assertion '%s' failed: %s\n", file, line, expr, message);
  std::fflush(stderr);
  std::abort();
}

std::string Debug::EscapeControls(std::string_view text) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Bytes from 0x80 up would be negative in a signed char and pass the test below 0x20. As
    // unsigned values they are copied unchanged, which keeps UTF-8 text readable.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      // Two hex digits, high half first: 0x1b gives 1 and 11, written as \x1b.
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}
