/*
 * Talks to the desktop's notification service over one session-bus connection that is opened on
 * first need: it shows and closes notifications and learns when their default action is chosen.
 * Calls block for their reply, while signals reach the callbacks only when the connection is
 * processed, so there are two ways to hear an answer. A caller with its own poll loop uses
 * WatchDefaultActions, fd and Dispatch. A caller that simply waits uses ListenForOutcome, Notify
 * and WaitForDefaultAction, in that order.
 */
#include "platform/notify/dbus_notifier.h"

#include <systemd/sd-bus.h>

#include <chrono>
#include <cstring>

namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr uint64_t kCallTimeoutUs = 3'000'000;

// sd-bus reports failure as a negative errno, hence `-r`. The text in `e` is preferred; a step
// that fails before the call is made leaves `e` empty.
std::string Reason(int r, const sd_bus_error* e) {
  if (e && e->message) return e->message;
  return std::strerror(-r);
}
}  // namespace

DbusNotifier::~DbusNotifier() {
  sd_bus_slot_unref(actionSlot_);
  for (sd_bus_slot* slot : outcomeSlots_) sd_bus_slot_unref(slot);
  if (bus_) sd_bus_flush_close_unref(bus_);
}

// Each call replaces the handler, but the match is added once: a second one would report every
// choice twice. If connecting fails, a later call tries again. The match holds a raw `this`, so
// the object must stay where it is.
void DbusNotifier::WatchDefaultActions(std::function<void(uint32_t)> handler) {
  onDefault_ = std::move(handler);
  std::string error;
  if (actionSlot_ || !Connect(error)) return;
  sd_bus_match_signal(
      bus_, &actionSlot_, kService, kPath, kInterface, "ActionInvoked",
      [](sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* self = static_cast<DbusNotifier*>(userdata);
        uint32_t id = 0;
        const char* key = nullptr;
        if (sd_bus_message_read(m, "us", &id, &key) >= 0 && key && std::strcmp(key, "default") == 0 && self->onDefault_)
          self->onDefault_(id);
        return 0;
      },
      this);
}

int DbusNotifier::fd() const {
  return bus_ ? sd_bus_get_fd(bus_) : -1;
}

void DbusNotifier::Dispatch() {
  if (!bus_) return;
  // One call handles at most one message, so go on until nothing is left. Messages sd-bus has
  // already read into its own queue no longer make the descriptor readable, and a poll on fd()
  // would sleep past them.
  while (sd_bus_process(bus_, nullptr) > 0) {
  }
}

bool DbusNotifier::Connect(std::string& error) {
  if (bus_) return true;
  // sd_bus_open_user honours DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus.
  const int r = sd_bus_open_user(&bus_);
  if (r < 0) {
    bus_ = nullptr;
    error = std::string("no session bus: ") + std::strerror(-r);
    return false;
  }
  return true;
}

uint32_t DbusNotifier::Notify(const std::string& summary, const std::string& body, const std::string& icon,
                              std::string& error) {
  if (!Connect(error)) return 0;
  sd_bus_message* m = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error e = SD_BUS_ERROR_NULL;
  uint32_t id = 0;
  int r = sd_bus_message_new_method_call(bus_, &m, kService, kPath, kInterface, "Notify");
  // The arguments are variadic, so each must have the width its signature letter names, hence
  // uint32_t{0} for `u`. That 0 asks for a new notification instead of replacing one. After a
  // failure the remaining steps are skipped and `r` keeps the error.
  if (r >= 0) r = sd_bus_message_append(m, "susss", APP_NAME, uint32_t{0}, icon.c_str(), summary.c_str(), body.c_str());
  // Actions come as pairs of key and label. The signal callbacks compare with this key, so the two
  // must stay the same.
  if (r >= 0) r = sd_bus_message_append(m, "as", 2, "default", "Open Pondrel");
  if (r >= 0) r = sd_bus_message_open_container(m, 'a', "{sv}");
  if (r >= 0) r = sd_bus_message_append(m, "{sv}", "desktop-entry", "s", DESKTOP_ENTRY);
  if (r >= 0) r = sd_bus_message_append(m, "{sv}", "urgency", "y", uint8_t{1});
  if (r >= 0) r = sd_bus_message_append(m, "{sv}", "category", "s", "reminder");
  if (r >= 0) r = sd_bus_message_close_container(m);
  if (r >= 0) r = sd_bus_message_append(m, "i", int32_t{-1});
  if (r >= 0) r = sd_bus_call(bus_, m, kCallTimeoutUs, &e, &reply);
  if (r >= 0) r = sd_bus_message_read(reply, "u", &id);
  if (r < 0) {
    error = "Notify: " + Reason(r, &e);
    id = 0;
  }
  sd_bus_error_free(&e);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(m);
  return id;
}

bool DbusNotifier::Close(uint32_t id, std::string& error) {
  if (!Connect(error)) return false;
  sd_bus_error e = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const int r = sd_bus_call_method(bus_, kService, kPath, kInterface, "CloseNotification", &e, &reply, "u", id);
  if (r < 0) error = "CloseNotification: " + Reason(r, &e);
  sd_bus_error_free(&e);
  sd_bus_message_unref(reply);
  return r >= 0;
}

bool DbusNotifier::ListenForOutcome(std::string& error) {
  if (!Connect(error)) return false;
  if (outcomeSlots_[0]) return true;
  // The signals queue up until WaitForDefaultAction processes them, by which time the id is known.
  auto onAction = [](sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* o = static_cast<Outcome*>(userdata);
    uint32_t id = 0;
    const char* key = nullptr;
    if (sd_bus_message_read(m, "us", &id, &key) >= 0 && id == o->id && key && std::strcmp(key, "default") == 0)
      o->result = 1;
    return 0;
  };
  auto onClosed = [](sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* o = static_cast<Outcome*>(userdata);
    uint32_t id = 0;
    // An action already recorded stays: when the service reports the choice and then the closing,
    // 1 must not turn into 0.
    if (sd_bus_message_read(m, "u", &id) >= 0 && id == o->id && o->result < 0) o->result = 0;
    return 0;
  };
  // Synchronous: the bus routes the signals to us once these return.
  int r =
      sd_bus_match_signal(bus_, &outcomeSlots_[0], kService, kPath, kInterface, "ActionInvoked", onAction, &outcome_);
  if (r >= 0)
    r = sd_bus_match_signal(bus_, &outcomeSlots_[1], kService, kPath, kInterface, "NotificationClosed", onClosed,
                            &outcome_);
  if (r < 0) {
    error = std::string("listening for notifications: ") + std::strerror(-r);
    return false;
  }
  return true;
}

bool DbusNotifier::WaitForDefaultAction(uint32_t id, int timeoutMs) {
  std::string error;
  if (!ListenForOutcome(error)) return false;
  // Set before anything is processed, so that signals queued since Notify are compared with this
  // id.
  outcome_ = {id, -1};
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (outcome_.result < 0) {
    const int r = sd_bus_process(bus_, nullptr);
    if (r < 0) break;
    // Something was handled, perhaps our signal: check the result again before sleeping. With 5000
    // ms allowed and 1200 ms gone, the wait below gets the remaining 3,800,000 microseconds.
    // Timeout and bus errors leave the result at -1, which returns false like a closing.
    if (r > 0) continue;
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (sd_bus_wait(bus_, static_cast<uint64_t>(left.count())) < 0) break;
  }
  return outcome_.result == 1;
}
