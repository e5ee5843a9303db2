/*
 * Runs a throwaway dbus-daemon as a child process and a recording notification service on it. Once
 * the service is set up, its own thread alone drives the bus connection: it dispatches incoming
 * calls to the static handlers, which find their object through the userdata pointer. Test threads
 * share only the mutex-guarded lists with it; they wait on the condition variable for new records
 * and queue the actions they want emitted. The daemon must outlive the service that is connected
 * to it.
 */
#include "private_bus.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

namespace {
// The daemon binds its socket before it listens on it: it is ready once a connection is accepted.
bool Accepts(const std::string& socket) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Copying one byte less than the zeroed array holds keeps the terminating null; a longer path is
  // cut off.
  std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}
}  // namespace

// Polls for up to 500 rounds of 10 ms, about five seconds plus the connection attempts. If the
// daemon does not get ready, address_ stays empty and ok() returns false.
PrivateBus::PrivateBus(const std::string& folder) {
  const std::string socket = folder + "/bus";
  const std::string addressArg = "--address=unix:path=" + socket;
  pid_ = fork();
  if (pid_ == 0) {
    execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", addressArg.c_str(),
           static_cast<char*>(nullptr));
    // Reached only when execlp fails, for instance because dbus-daemon is not installed.
    _exit(127);
  }
  for (int i = 0; i < 500 && pid_ > 0; ++i) {
    if (std::filesystem::exists(socket) && Accepts(socket)) {
      address_ = "unix:path=" + socket;
      return;
    }
    usleep(10'000);
  }
}

PrivateBus::~PrivateBus() {
  // The check matters: kill with a pid of -1 would signal every process the user may signal.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

namespace {
const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", NotificationServer::OnNotify, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("CloseNotification", "u", "", NotificationServer::OnClose, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetCapabilities", "", "as", NotificationServer::OnCapabilities, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetServerInformation", "", "ssss", NotificationServer::OnInformation, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("NotificationClosed", "uu", 0),
    SD_BUS_SIGNAL("ActionInvoked", "us", 0),
    SD_BUS_VTABLE_END};
}  // namespace

// Any failed step returns early with ok_ still false and no thread started. The thread comes last,
// so the setup calls never share the connection with it.
NotificationServer::NotificationServer(const std::string& address) {
  if (sd_bus_new(&bus_) < 0) return;
  sd_bus_set_address(bus_, address.c_str());
  // Makes sd-bus say Hello to the daemon, which is needed before a name can be requested.
  sd_bus_set_bus_client(bus_, 1);
  if (sd_bus_start(bus_) < 0) return;
  if (sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                               kVtable, this) < 0)
    return;
  if (sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0) < 0) return;
  ok_ = true;
  thread_ = std::thread([this] { Run(); });
}

// The thread has to be joined before the connection is released, since Run uses it until it sees
// stop_. After a failed setup there is no thread to join.
NotificationServer::~NotificationServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (bus_) sd_bus_flush_close_unref(bus_);
}

void NotificationServer::Run() {
  while (!stop_) {
    std::vector<uint32_t> choose;
    {
      std::lock_guard lock(mutex_);
      // Swapping the queue out keeps the lock short and lets the signals be sent without holding
      // it.
      choose.swap(toChoose_);
    }
    for (uint32_t id : choose)
      sd_bus_emit_signal(bus_, "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked", "us",
                         id, "default");
    const int r = sd_bus_process(bus_, nullptr);
    // A positive result means something was processed and more may be waiting, so it goes round
    // again without sleeping.
    if (r > 0) continue;
    // The limit is in microseconds: 20 ms. Neither stop_ nor a queued id wakes this wait, so it
    // bounds how late they are noticed.
    sd_bus_wait(bus_, 20'000);
  }
}

// Reads the arguments strictly in the order of the vtable signature, because a message is a
// stream. Values that are not recorded must still be read or skipped to reach the next one.
int NotificationServer::OnNotify(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<NotificationServer*>(userdata);
  Notify n;
  const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
  uint32_t replaces = 0;
  int r = sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body);
  if (r < 0) return r;
  n.appName = app;
  n.icon = icon;
  n.summary = summary;
  n.body = body;
  char** actions = nullptr;
  if ((r = sd_bus_message_read_strv(m, &actions)) < 0) return r;
  for (char** a = actions; a && *a; ++a) {
    n.actions.push_back(*a);
    // sd_bus_message_read_strv hands over both the strings and the array, so both are freed here.
    free(*a);
  }
  free(actions);
  if ((r = sd_bus_message_enter_container(m, 'a', "{sv}")) < 0) return r;
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    sd_bus_message_read(m, "s", &key);
    const std::string k = key;
    const char* contents = nullptr;
    // Looks at the variant's inner type without consuming it: a string is stored, while a byte or
    // boolean hint is skipped.
    sd_bus_message_peek_type(m, nullptr, &contents);
    if (contents && std::string(contents) == "s") {
      const char* value = nullptr;
      sd_bus_message_read(m, "v", "s", &value);
      n.hints[k] = value;
    } else {
      sd_bus_message_skip(m, "v");
    }
    sd_bus_message_exit_container(m);
  }
  sd_bus_message_exit_container(m);
  int32_t timeout = 0;
  sd_bus_message_read(m, "i", &timeout);
  {
    std::lock_guard lock(self->mutex_);
    // Every call gets a fresh id, whatever it asked to replace: 40 for the first, 41 for the
    // second.
    n.id = self->nextId_++;
    self->notifies_.push_back(n);
  }
  self->changed_.notify_all();
  // The reply goes out before any dismissal, so the client can learn the id before a signal names
  // it. Waiting tests were already woken above and may run before the client has this reply.
  r = sd_bus_reply_method_return(m, "u", n.id);
  if (self->dismissOnShow_)
    sd_bus_emit_signal(self->bus_, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                       "NotificationClosed", "uu", n.id, uint32_t{2});
  return r;
}

int NotificationServer::OnClose(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<NotificationServer*>(userdata);
  uint32_t id = 0;
  const int r = sd_bus_message_read(m, "u", &id);
  if (r < 0) return r;
  {
    std::lock_guard lock(self->mutex_);
    self->closes_.push_back(id);
  }
  self->changed_.notify_all();
  return sd_bus_reply_method_return(m, "");
}

int NotificationServer::OnCapabilities(sd_bus_message* m, void*, sd_bus_error*) {
  // The 2 is the number of strings that follow in the array.
  return sd_bus_reply_method_return(m, "as", 2, "body", "actions");
}

int NotificationServer::OnInformation(sd_bus_message* m, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(m, "ssss", "test-notifications", "pondrel tests", "1", "1.2");
}

std::vector<NotificationServer::Notify> NotificationServer::notifies() {
  std::lock_guard lock(mutex_);
  return notifies_;
}

std::vector<uint32_t> NotificationServer::closes() {
  std::lock_guard lock(mutex_);
  return closes_;
}

bool NotificationServer::WaitForNotifies(size_t n, int timeoutMs) {
  std::unique_lock lock(mutex_);
  // The condition is tested before sleeping too, so calls that arrived earlier count. On timeout
  // the result is false.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return notifies_.size() >= n; });
}

bool NotificationServer::WaitForCloses(size_t n, int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return closes_.size() >= n; });
}

// Only queues the id; Run emits the signal on a later pass, as the connection belongs to its
// thread. The id is not checked against those handed out.
void NotificationServer::EmitDefaultAction(uint32_t id) {
  std::lock_guard lock(mutex_);
  toChoose_.push_back(id);
}
