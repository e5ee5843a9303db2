#pragma once
// Loopback peers for the trusted clock's tests: a scripted NTP server, a one-line Daytime server and a
// real chronyd serving time on a free port.
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clock/time_protocols.h"
#include "platform/net/tcp_connection.h"
#include "platform/net/udp_socket.h"

// Seconds from 1900-01-01 to 1970-01-01.
constexpr uint32_t NTP_UNIX_OFFSET = 2208988800u;

// A day no true answer can precede: midnight UTC the day after this build.
inline DateTime RecentUtc() {
  return time_protocols::EarliestTrustedTime().AddDays(1);
}
// An NTP seconds field (since 1900-01-01 UTC) of a UTC date-time.
inline uint32_t NtpSeconds(DateTime utc) {
  return static_cast<uint32_t>((utc - DateTime(1900, 1, 1)).Ticks() / TimeSpan::TicksPerSecond);
}

// A server answer with the given transmit timestamp; the other fields as a healthy server sets them. The
// Origin Timestamp is `nonce` (ScriptedNtpPeer fills in the request's when it is left at 0).
inline std::vector<uint8_t> NtpAnswer(uint32_t seconds, uint32_t fraction, int mode = 4, int stratum = 2,
                                      uint64_t nonce = 0, int leap = 0, int version = 1) {
  std::vector<uint8_t> d(48, 0);
  d[0] = static_cast<uint8_t>((leap << 6) | (version << 3) | mode);
  d[1] = static_cast<uint8_t>(stratum);
  for (int i = 0; i < 4; ++i) {
    d[40 + i] = static_cast<uint8_t>(seconds >> (24 - 8 * i));
    d[44 + i] = static_cast<uint8_t>(fraction >> (24 - 8 * i));
  }
  for (int i = 0; i < 8; ++i) d[24 + i] = static_cast<uint8_t>(nonce >> (56 - 8 * i));
  return d;
}

// A NIST daytime line for a UTC time, with its Modified Julian Day and the given health flag.
inline std::string NistLine(DateTime utc, int health = 0) {
  char line[96];
  std::snprintf(line, sizeof line, "\n%d %02d-%02d-%02d %02d:%02d:%02d 00 0 %d 512.3 UTC(NIST) * \n",
                (utc.Date() - DateTime(1858, 11, 17)).Days(), utc.Year() % 100, utc.Month(), utc.Day(), utc.Hour(),
                utc.Minute(), utc.Second(), health);
  return line;
}

// A UDP peer on 127.0.0.1 that answers each request with what `reply` returns (nothing when empty), from
// its own port or, with `fromOtherPort`, from a second socket.
class ScriptedNtpPeer {
 public:
  using Reply = std::function<std::vector<uint8_t>(const std::vector<uint8_t>& request)>;

  explicit ScriptedNtpPeer(Reply reply = {}, bool fromOtherPort = false)
      : reply_(std::move(reply)), fromOtherPort_(fromOtherPort) {
    std::string error;
    sock_.Open(AF_INET, 1000, 50, error, 0, "127.0.0.1");
    other_.Open(AF_INET, 1000, 50, error, 0, "127.0.0.1");
    thread_ = std::thread([this] { Run(); });
  }
  ~ScriptedNtpPeer() {
    stop_ = true;
    thread_.join();
  }
  int port() const { return sock_.local().port(); }
  std::string address() const { return "127.0.0.1:" + std::to_string(port()); }
  int requests() const { return requests_.load(); }
  std::vector<uint8_t> lastRequest() {
    std::lock_guard lock(mutex_);
    return last_;
  }
  void SetReply(Reply reply) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }
  // Off: answers go out exactly as `reply` makes them, as from a peer that never saw the request.
  void SetEchoNonce(bool echo) { echo_ = echo; }
  // Each answer sent this many times (a flood).
  void SetCopies(int n) { copies_ = n; }

 private:
  void Run() {
    while (!stop_) {
      std::vector<uint8_t> data;
      Endpoint from;
      std::string error;
      if (!sock_.ReceiveFrom(data, from, error)) continue;
      std::vector<uint8_t> answer;
      {
        std::lock_guard lock(mutex_);
        last_ = data;
        if (reply_) answer = reply_(data);
      }
      // As a real server does, echo the request's Transmit Timestamp as the answer's Origin Timestamp.
      const bool noOrigin = answer.size() >= 32 &&
                            std::all_of(answer.begin() + 24, answer.begin() + 32, [](uint8_t b) { return b == 0; });
      if (echo_ && noOrigin && data.size() >= 48) std::copy(data.begin() + 40, data.begin() + 48, answer.begin() + 24);
      requests_++;
      for (int i = copies_.load(); i > 0 && !answer.empty(); --i)
        (fromOtherPort_ ? other_ : sock_).SendTo(answer, from, error);
    }
  }
  UdpSocket sock_, other_;
  Reply reply_;
  bool fromOtherPort_;
  std::atomic<bool> echo_{true};
  std::atomic<int> copies_{1};
  std::mutex mutex_;
  std::vector<uint8_t> last_;
  std::atomic<int> requests_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A TCP peer on 127.0.0.1 that writes `line` to every connection and closes it.
class DaytimePeer {
 public:
  explicit DaytimePeer(std::string line) : line_(std::move(line)) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(fd_, 4);
    thread_ = std::thread([this] {
      while (true) {
        const int c = accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        if (stop_) {
          close(c);
          return;
        }
        connections_++;
        (void)!write(c, line_.data(), line_.size());
        close(c);
      }
    });
  }
  ~DaytimePeer() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  int connections() const { return connections_.load(); }

 private:
  std::string line_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A loopback port with nothing listening on it (TCP connections are refused).
inline int ClosedTcpPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// chronyd serving its own clock on a free loopback port, without touching the machine's clock.
class ChronyServer {
 public:
  // scripts/setup --dev unpacks Debian's chronyd into the source tree rather than installing the package,
  // which would replace the desktop's time service; PONDREL_CHRONYD names another one.
  static std::string Binary() {
    if (const char* env = getenv("PONDREL_CHRONYD"); env && *env) return env;
#ifdef PONDREL_SOURCE_DIR
    const std::string unpacked = PONDREL_SOURCE_DIR "/.cache/peers/chrony/usr/sbin/chronyd";
    if (access(unpacked.c_str(), X_OK) == 0) return unpacked;
#endif
    return "/usr/sbin/chronyd";
  }
  static bool Available() { return access(Binary().c_str(), X_OK) == 0; }

  explicit ChronyServer(const std::string& dir) {
    std::string error;
    UdpSocket probe;
    probe.Open(AF_INET, 100, 100, error, 0, "127.0.0.1");
    port_ = probe.local().port();
    probe.Close();
    const std::string conf = dir + "/chrony.conf";
    std::ofstream(conf) << "port " << port_ << "\nbindaddress 127.0.0.1\nallow 127.0.0.1\nlocal stratum 8\n"
                        << "cmdport 0\nbindcmdaddress /\npidfile " << dir << "/chronyd.pid\ndriftfile " << dir << "/chrony.drift\n";
    // Stay the user we are: the package's own user may not exist, and nothing here needs other rights.
    const passwd* me = getpwuid(geteuid());
    const std::string user = me ? me->pw_name : "root";
    const std::string binary = Binary();
    pid_ = fork();
    if (pid_ == 0) {
      const int devnull = ::open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      execl(binary.c_str(), "chronyd", "-x", "-d", "-u", user.c_str(), "-f", conf.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Serving once it answers a request with a usable time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    UdpSocket s;
    s.Open(AF_INET, 200, 200, error);
    Endpoint to = Resolve("127.0.0.1", port_, SocketKind::Datagram, error).front();
    while (std::chrono::steady_clock::now() < until) {
      std::vector<uint8_t> answer;
      Endpoint from;
      const uint64_t nonce = time_protocols::NewNtpNonce();
      s.SendTo(time_protocols::BuildNtpRequest(nonce), to, error);
      if (s.ReceiveFrom(answer, from, error) && time_protocols::ParseNtpTransmitTime(answer, nonce)) {
        ready_ = true;
        break;
      }
    }
  }
  ~ChronyServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ready() const { return ready_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int port_ = 0;
  pid_t pid_ = -1;
  bool ready_ = false;
};
