/*
 * Gets the date over the network and drives what depends on it. SyncDate starts a worker thread
 * that fills a shared Exchange, while WaitForResponse waits frame by frame, parses the answer and
 * falls back to one Daytime attempt. Success leads to OnSynchronised, which updates the store and
 * starts the hourly growth check; failure schedules a retry and a connectivity poll. Until the
 * worker clears threadRunning, the Exchange belongs to it, so the main thread must not refill it
 * before then.
 */
#include "clock/time_server.h"

#include <exception>
#include <sstream>

#include "clock/clock_hooks.h"
#include "clock/growth_check.h"
#include "clock/time_protocols.h"
#include "core/settings.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/net/tcp_connection.h"
#include "services/ad_mob_control.h"
#include "services/analytics_manager.h"

namespace {
constexpr int NTP_PORT = 123;
constexpr int DAYTIME_PORT = 13;
constexpr size_t DAYTIME_MAX_BYTES = 4096;

const char* Bool(bool b) {
  return b ? "True" : "False";
}

std::string Num(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
}  // namespace

void TimeServer::Reset() {
  nistTried = false;
  serverList.clear();
  server_index = 0;
  daytimeServer.clear();
  udpTimeoutMs = 5000;
  daytimeTimeoutMs = 300;
}

void TimeServer::Awake() {
  const Settings& s = Settings::Get();
  // Settings fill in only what is still empty, so values set earlier take precedence.
  if (serverList.empty()) serverList = s.ntpServers;
  if (daytimeServer.empty()) daytimeServer = s.daytimeServer;
  PONDREL_ASSERT(!serverList.empty(), "TimeServer needs at least one NTP server: set time.ntp_servers.");
}

void TimeServer::Start() {
  // The starting point from which ConnectivityPoll detects a change from offline to online.
  prevNetStatus = Device::Get().internetReachability();
}

void TimeServer::SyncDate() {
  // A request under way is still using the Exchange that the lines below would overwrite.
  if (requesting()) return;
  Debug::Log(std::string("Start SyncDate isRunning=") + Bool(false) + " succeeded=" + Bool(succeeded) +
             " time=" + Num(Time::realtimeSinceStartup()));
  CancelInvoke();
  // The old thread must be joined first: assigning to a std::thread that is still joinable ends
  // the program.
  FinishThread();
  exchange_->servers = serverList;
  exchange_->timeoutMs = udpTimeoutMs;
  exchange_->nonce = time_protocols::NewNtpNonce();
  // The server is chosen here, on the main thread, so the worker never writes the shared index.
  exchange_->serverIndex = serverList.empty() ? 0 : server_index % static_cast<int>(serverList.size());
  // Each attempt moves on to the next server: with three servers and index 2, this one uses 2 and
  // the next uses 0.
  server_index = serverList.empty() ? 0 : (exchange_->serverIndex + 1) % static_cast<int>(serverList.size());
  // Raised before the thread starts. Set afterwards, it could overwrite the worker's own false,
  // and the wait would never end.
  exchange_->threadRunning.store(true, std::memory_order_release);
  // The lambda holds its own shared_ptr, so the Exchange outlives this object if OnDestroy lets
  // the thread go.
  thread = std::thread([exchange = exchange_] { Request(exchange); });
  StopTask(waitTask_);
  waitTask_ = StartTask(WaitForResponse());
}

void TimeServer::SyncDateRetry() {
  Debug::Log("SyncDateRetry " + Num(retryInterval_));
  SyncDate();
}

// Runs on the worker thread and gets its input only through the Exchange. Failures are thrown as
// exceptions, logged at the end and show up to the main thread as an empty rcvData.
void TimeServer::Request(const std::shared_ptr<Exchange>& exchange) {
  Exchange& x = *exchange;
  // Clears the previous answer, so that a failed request cannot pass it off as new.
  x.rcvData.reset();
  try {
    if (x.servers.empty()) throw std::runtime_error("no NTP server is set");
    const std::string entry = x.servers[static_cast<size_t>(x.serverIndex)];

    std::string host, error;
    int port = NTP_PORT;
    if (!SplitHostPort(entry, NTP_PORT, host, port)) throw std::runtime_error("bad NTP server \"" + entry + "\"");
    const std::vector<Endpoint> found = Resolve(host, port, SocketKind::Datagram, error);
    if (found.empty()) throw std::runtime_error(error);
    const Endpoint& server = found.front();
    if (!x.sock.Open(server.family(), x.timeoutMs, x.timeoutMs, error)) throw std::runtime_error(error);
    if (!x.sock.SendTo(time_protocols::BuildNtpRequest(x.nonce), server, error)) throw std::runtime_error(error);

    // Only the server's own address and port may answer, echoing the request's nonce; anything else on the
    // port is skipped within the same overall wait. A flood of them is told in two lines, not one each.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(x.timeoutMs);
    std::vector<uint8_t> datagram;
    std::string failure;
    int ignored = 0;
    while (failure.empty()) {
      // The wait shrinks with every datagram skipped: with a 5000 ms limit, a stray one after 1200
      // ms leaves 3800 ms.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) {
        failure = "no answer (timed out)";
      } else if (!x.sock.ReceiveFrom(datagram, x.ipAny, static_cast<int>(left), error)) {
        failure = error;
      } else if (x.ipAny.SameAs(server) && time_protocols::EchoesNonce(datagram, x.nonce)) {
        // Leaving with `failure` still empty is what marks the answer as good.
        break;
      } else if (++ignored == 1) {
        Debug::LogWarning("NTP: ignored a datagram from " + x.ipAny.ToString() + ", not an answer from " +
                          server.ToString() + " to our request");
      }
    }
    if (ignored > 1) Debug::LogWarning("NTP: ignored " + std::to_string(ignored - 1) + " more such datagrams");
    if (!failure.empty()) throw std::runtime_error("NTP " + entry + ": " + failure);
    x.rcvData = std::move(datagram);
  } catch (const std::exception& e) {
    Debug::Log(e.what());
  }
  // Stored last and with release order, so a thread that reads false with acquire order also sees
  // the finished rcvData.
  x.threadRunning.store(false, std::memory_order_release);
}

// Blocks until the worker has ended, and only then closes the socket it was using.
void TimeServer::FinishThread() {
  if (thread.joinable()) thread.join();
  exchange_->sock.Close();
}

Task TimeServer::WaitForResponse() {
  while (requesting()) co_await NextFrame{};
  const float t = static_cast<float>(Time::realtimeSinceStartup());

  std::optional<DateTime> utc;
  std::string prefix;
  const std::optional<std::vector<uint8_t>>& rcvData = exchange_->rcvData;
  if (rcvData) {
    utc = time_protocols::ParseNtpTransmitTime(*rcvData, exchange_->nonce);
    if (utc) {
      prefix = "UDP SYNCED Server=";
    } else {
      Debug::Log("NTP answer of " + std::to_string(rcvData->size()) +
                 " bytes carries no usable time (not a server reply, an unsynchronised server, or a time older "
                 "than this program)");
    }
  }
  if (!utc) {
    // Daytime is tried only after NTP has failed. It blocks while it runs, with separate limits
    // for resolving, connecting and reading, so at 300 ms each it may hold up the frame for about
    // 900 ms.
    utc = TryDaytime();
    if (utc) prefix = "TCP SYNCED Server=";
  }

  if (utc) {
    ntpDate = DateTime::UtcToLocal(*utc);
    rcvAppDate = t;
    Debug::Log(prefix + ntpDate.ToString() + " Local=" + DateTime::Now().ToString());
    OnSynchronised();
  } else {
    Debug::Log("NTP時刻取得できず retryInterval=" + Num(retryInterval_));
    Invoke("SyncDateRetry", retryInterval_, [this] { SyncDateRetry(); });
    // Doubled after the current value has been used: if this retry waits 4, the next waits 8,
    // unless the cap is lower.
    retryInterval_ = std::min(2 * retryInterval_, MAX_RETRY_INTERVAL);
    // Stopping the old poll first keeps repeated failures from piling up several of them.
    StopTask(pollTask_);
    pollTask_ = StartTask(ConnectivityPoll());
  }

  // Depends on `succeeded` and not on this attempt, so a failed refresh after an earlier success
  // does not bring the notice up.
  if (GameObject* notice = errorNotice.Get()) notice->SetActive(!succeeded);
  if (menu) menu();
  FinishThread();
}

std::optional<DateTime> TimeServer::TryDaytime() {
  if (nistTried) return std::nullopt;
  // Set before the attempt, so a failure uses it up too; Reset allows another.
  nistTried = true;
  std::string error;
  try {
    std::string host;
    int port = DAYTIME_PORT;
    if (!SplitHostPort(daytimeServer, DAYTIME_PORT, host, port)) {
      throw std::runtime_error("bad Daytime server \"" + daytimeServer + "\"");
    }
    const std::vector<Endpoint> found = Resolve(host, port, SocketKind::Stream, error, daytimeTimeoutMs);
    if (found.empty()) throw std::runtime_error(error);
    TcpConnection connection;
    std::string text;
    // A failed connection leaves the text empty and the error set, which the empty-text check
    // below reports.
    if (connection.Connect(found.front(), daytimeTimeoutMs, error)) {
      if (!connection.ReadToEnd(text, daytimeTimeoutMs, DAYTIME_MAX_BYTES, error)) throw std::runtime_error(error);
    }
    connection.Close();
    if (text.empty()) throw std::runtime_error(error.empty() ? "empty answer" : error);
    std::optional<DateTime> time = time_protocols::ParseDaytime(text);
    if (!time) throw std::runtime_error("unhealthy or unreadable answer");
    return time;
  } catch (const std::exception& e) {
    Debug::Log(std::string("Daytime ") + daytimeServer + ": " + e.what());
  }
  return std::nullopt;
}

void TimeServer::OnSynchronised() {
  // Ads are initialised only ahead of the first success. An exception there is recorded, and
  // synchronisation carries on.
  if (!succeeded) {
    try {
      AdMobControl::Init();
    } catch (...) {
      AnalyticsManager::Log("Exception", "message", "AdMobInitFailed");
    }
  }
  succeeded = true;
  // A failing step (a save file that cannot be written, an unusable stored date) is logged as an exception,
  // which brings up the save-error message, and does not keep the later steps or the notice from running.
  CallGuarded([] { growth_check::OfferFirstDay(currentDate()); });
  // Runs after the first day has been offered, and asks for the popup, unlike the hourly check.
  CallGuarded([] { growth_check::CheckGrowUp(true); });
  // Restarting the task keeps a single hourly loop, timed from the latest synchronisation.
  StopTask(hourlyTask_);
  hourlyTask_ = StartTask(HourlyCheck());
}

Task TimeServer::HourlyCheck() {
  while (true) {
    // Waits before checking, because OnSynchronised has just made a check itself.
    co_await WaitSeconds{GROWTH_CHECK_INTERVAL};
    if (succeeded) CallGuarded([] { growth_check::CheckGrowUp(false); });  // one failure must not end the hourly check
  }
}

Task TimeServer::ConnectivityPoll() {
  while (true) {
    co_await WaitSeconds{1};
    if (succeeded) co_return;
    const NetworkReachability now = Device::Get().internetReachability();
    // Only a change from unreachable to reachable counts. If the network was there all along, the
    // scheduled retry does the work.
    const bool cameBack =
        prevNetStatus == NetworkReachability::NotReachable && now != NetworkReachability::NotReachable;
    prevNetStatus = now;
    if (cameBack) {
      Debug::Log("connected");
      // A regained connection starts the back-off afresh, as the earlier failures say little about
      // it.
      retryInterval_ = FIRST_RETRY_INTERVAL;
      SyncDate();
      // The poll ends here; if the new request fails too, WaitForResponse starts another.
      co_return;
    }
  }
}

void TimeServer::OnApplicationPause(bool paused) {
  if (paused) return;
  Debug::Log("background resumed");
  StopTask(pollTask_);
  retryInterval_ = FIRST_RETRY_INTERVAL;
  // Without the hook, or before it reports true, resuming does not synchronise.
  if (ClockHooks::startUpDone && ClockHooks::startUpDone()) SyncDate();
}

void TimeServer::OnDestroy() {
  // Joining here could stall shutdown for the length of the time-outs, yet a std::thread destroyed
  // while joinable ends the program, so a busy worker is detached.
  if (requesting()) {
    thread.detach();  // it owns what it touches and ends by itself within the socket time-outs
  } else {
    FinishThread();
  }
}
