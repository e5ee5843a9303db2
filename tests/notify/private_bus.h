#pragma once
// A private session bus (dbus-daemon in a temp folder) and a notification service of our own on it that
// records every Notify and CloseNotification, so tests never touch the desktop's real bus.
#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PrivateBus {
 public:
  explicit PrivateBus(const std::string& folder);
  ~PrivateBus();
  bool ok() const { return pid_ > 0 && !address_.empty(); }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

class NotificationServer {
 public:
  struct Notify {
    std::string appName, icon, summary, body;
    std::vector<std::string> actions;
    std::map<std::string, std::string> hints;  // string hints only
    uint32_t id = 0;
  };
  explicit NotificationServer(const std::string& address);
  ~NotificationServer();
  bool ok() const { return ok_; }

  std::vector<Notify> notifies();
  std::vector<uint32_t> closes();
  // Waits until `n` Notify calls have arrived.
  bool WaitForNotifies(size_t n, int timeoutMs);
  bool WaitForCloses(size_t n, int timeoutMs);
  // Tells the clients that the player chose a notification.
  void EmitDefaultAction(uint32_t id);
  // From now on every notification is dismissed the moment it is up: the signal follows the reply at once.
  void DismissOnShow() { dismissOnShow_ = true; }

  // The bus's method handlers.
  static int OnNotify(sd_bus_message* m, void* self, sd_bus_error* e);
  static int OnClose(sd_bus_message* m, void* self, sd_bus_error* e);
  static int OnCapabilities(sd_bus_message* m, void* self, sd_bus_error* e);
  static int OnInformation(sd_bus_message* m, void* self, sd_bus_error* e);

 private:
  void Run();

  sd_bus* bus_ = nullptr;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<bool> dismissOnShow_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Notify> notifies_;
  std::vector<uint32_t> closes_;
  std::vector<uint32_t> toChoose_;
  uint32_t nextId_ = 40;
  std::thread thread_;
};
