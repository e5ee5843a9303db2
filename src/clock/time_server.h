#pragma once
// TimeServer: the trusted clock. Until the first synchronisation currentDate() is the device's local clock
// and succeeded is false; afterwards it is the last server time advanced by the real-time counter, so moving
// the device clock moves nothing.
//
// One synchronisation: SyncDate() starts a worker thread that sends one NTP request (servers taken in turn)
// and publishes the datagram through threadRunning (release); a stepped task on the main thread polls that
// flag once per frame (acquire) and then reads the answer. With no usable answer the Daytime fallback is
// tried once per run on the main thread (bounded by short time-outs), and otherwise a retry is scheduled
// with a doubling interval while a one-second poll watches for the network coming back.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/date_time.h"
#include "core/static_reset.h"
#include "state/trusted_time.h"
#include "platform/device/device.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/net/udp_socket.h"

class TimeServer : public Component {
 public:
  // The trusted time lives in core so that the store can read it; these are its names at the clock.
  static inline DateTime& ntpDate = TrustedTime::ntpDate;
  static inline float& rcvAppDate = TrustedTime::rcvAppDate;
  static inline bool& succeeded = TrustedTime::succeeded;
  static inline bool nistTried = false;
  // NTP servers as "host[:port]" (port 123 when absent); filled from the settings when the first
  // TimeServer wakes, unless already set.
  static inline std::vector<std::string> serverList;
  static inline int server_index = 0;
  // The Daytime server as "host[:port]" (port 13 when absent); from the settings like serverList.
  static inline std::string daytimeServer;
  // Socket time-outs. The worker's send and receive wait; the fallback's resolve, connect and read bounds.
  static inline int udpTimeoutMs = 5000;
  static inline int daytimeTimeoutMs = 300;

  static constexpr float FIRST_RETRY_INTERVAL = 3;
  static constexpr float MAX_RETRY_INTERVAL = 3600;
  static constexpr double GROWTH_CHECK_INTERVAL = 3600;

  // The network error notice of the main screen: shown exactly while no synchronisation has succeeded.
  Ref<GameObject> errorNotice;
  // The menu's re-layout; the notice changes the space the menu has.
  std::function<void()> menu;

  // The trusted current date.
  static DateTime currentDate() { return TrustedTime::currentDate(); }
  // Starts a synchronisation unless one is under way; cancels a waiting retry.
  void SyncDate();
  void SyncDateRetry();
  // The statics as at start, trusted time included (tests).
  static void Reset();
  static inline const StaticReset staticReset_{Layer::Clock, &Reset};

  float retryInterval() const { return retryInterval_; }
  bool requesting() const { return exchange_->threadRunning.load(std::memory_order_acquire); }
  bool connectivityPollRunning() const { return pollTask_.running(); }
  bool hourlyCheckRunning() const { return hourlyTask_.running(); }

 protected:
  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  Task WaitForResponse();
  Task ConnectivityPoll();
  Task HourlyCheck();
  std::optional<DateTime> TryDaytime();
  void OnSynchronised();
  void FinishThread();

  // What the worker shares with the main thread. The worker holds it too, so a component destroyed while a
  // request is in flight (the app quitting offline) lets its thread run out instead of waiting for it.
  struct Exchange {
    std::vector<std::string> servers;  // serverList and the time-out as they were when the request began
    int timeoutMs = 0;
    int serverIndex = 0;  // which of `servers` this request asks
    uint64_t nonce = 0;   // the request's Transmit Timestamp, which a true answer echoes
    UdpSocket sock;
    Endpoint ipAny;
    std::optional<std::vector<uint8_t>> rcvData;
    std::atomic<bool> threadRunning{false};
  };
  static void Request(const std::shared_ptr<Exchange>& exchange);  // worker thread

  std::shared_ptr<Exchange> exchange_ = std::make_shared<Exchange>();
  std::thread thread;

  // Main thread only.
  float retryInterval_ = FIRST_RETRY_INTERVAL;
  NetworkReachability prevNetStatus = NetworkReachability::NotReachable;
  TaskHandle waitTask_, pollTask_, hourlyTask_;
};
