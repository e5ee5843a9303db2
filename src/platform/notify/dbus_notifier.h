#pragma once
// DbusNotifier: org.freedesktop.Notifications on the session bus (sd-bus). Use it from one thread only.
// Connects on first use; without a session bus every call fails with the reason in `error`.
#include <cstdint>
#include <functional>
#include <string>

struct sd_bus;

class DbusNotifier {
 public:
  static constexpr const char* APP_NAME = "Pondrel";
  static constexpr const char* DESKTOP_ENTRY = "org.pondrel.Pondrel";

  DbusNotifier() = default;
  ~DbusNotifier();
  DbusNotifier(const DbusNotifier&) = delete;

  // Shows a notification with a default action; the id the service gave it, or 0.
  uint32_t Notify(const std::string& summary, const std::string& body, const std::string& icon, std::string& error);
  bool Close(uint32_t id, std::string& error);
  // Listens for the default action of notifications once connected; `Dispatch` then reports each one.
  void WatchDefaultActions(std::function<void(uint32_t id)> handler);
  // The bus connection's descriptor (-1 when not connected) and the work it has pending for us.
  int fd() const;
  void Dispatch();
  // Whether a session bus answers.
  bool Reachable(std::string& error) { return Connect(error); }
  // Listens from now on for the default action and the closing of notifications. Call it before Notify:
  // an answer that comes the moment the notification is up is then not missed.
  bool ListenForOutcome(std::string& error);
  // Waits up to `timeoutMs` for the service to report the default action (true) or the notification
  // closed (false) for `id`, listening first unless ListenForOutcome did.
  bool WaitForDefaultAction(uint32_t id, int timeoutMs);

 private:
  bool Connect(std::string& error);
  struct Outcome {
    uint32_t id = 0;  // the notification waited for; 0 until known
    int result = -1;  // -1 waiting, 0 closed, 1 default action
  };
  sd_bus* bus_ = nullptr;
  struct sd_bus_slot* actionSlot_ = nullptr;
  std::function<void(uint32_t)> onDefault_;
  Outcome outcome_;
  struct sd_bus_slot* outcomeSlots_[2] = {nullptr, nullptr};
};
