// server_load: a load and abuse client for pondrel-backup-server (scripts/server-load runs it).
//   server_load throughput PORT CA API_KEY upload|download CONNECTIONS SECONDS [REQUESTS]
//   server_load abuse PORT CA API_KEY PID SECONDS   slow TLS clients, silent TCP connections and header floods
//                                                   from other loopback addresses, while a legitimate client
//                                                   makes round trips; prints the slowest one and the peak RSS
//                                                   (eight floods at a time, each coming back when cut off,
//                                                   800 MiB in all at most)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/utf8.h"

namespace {
using Clock = std::chrono::steady_clock;
int port = 0;
std::string caFile, apiKey;
SSL_CTX* ctx = nullptr;

int Connect(const char* source = "127.0.0.1") {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, source, &a.sin_addr);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  a.sin_port = htons(uint16_t(port));
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  timeval tv{30, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

struct Tls {
  int fd = -1;
  SSL* ssl = nullptr;
  bool Open(const char* source = "127.0.0.1") {
    fd = Connect(source);
    if (fd < 0) return false;
    ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    SSL_set1_host(ssl, "127.0.0.1");
    return SSL_connect(ssl) == 1;
  }
  ~Tls() { Close(); }
  void Close() {
    if (ssl) SSL_free(ssl);
    if (fd >= 0) ::close(fd);
    ssl = nullptr;
    fd = -1;
  }
  bool Send(const std::string& s) { return SSL_write(ssl, s.data(), int(s.size())) == int(s.size()); }
  // One answer: status and body (Content-Length framing); status 0 on a failure.
  int Receive(std::string& body) {
    std::string in;
    char buf[16384];
    size_t headEnd;
    while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
      const int n = SSL_read(ssl, buf, sizeof buf);
      if (n <= 0) return 0;
      in.append(buf, size_t(n));
    }
    const int status = std::atoi(in.c_str() + 9);
    const size_t cl = in.find("Content-Length: ");
    const size_t length = cl == std::string::npos ? 0 : std::strtoul(in.c_str() + cl + 16, nullptr, 10);
    while (in.size() < headEnd + 4 + length) {
      const int n = SSL_read(ssl, buf, sizeof buf);
      if (n <= 0) return 0;
      in.append(buf, size_t(n));
    }
    body = in.substr(headEnd + 4, length);
    return status;
  }
};

std::string UserField(const std::string& code) {
  unsigned char d[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(code.data()), code.size(), d);
  return utf8::DecodeUtf8Lossy(std::string_view(reinterpret_cast<const char*>(d), sizeof d));
}

std::string UrlEncode(const std::string& s) {
  std::string out;
  char hex[4];
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      out += char(c);
    } else {
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string CodeRequest() {
  return "GET /pondrel/uniqueId.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}
std::string UploadRequest(const std::string& code, const std::string& save) {
  const std::string b = "----load7f3a";
  std::string body;
  for (const auto& [k, v] : {std::pair<std::string, std::string>{"apiKey", apiKey},
                             {"putFile", "PondrelData.svk"},
                             {"timestamp", "1700000000"},
                             {"user", UserField(code)}})
    body += "--" + b + "\r\nContent-Disposition: form-data; name=\"" + k + "\"\r\n\r\n" + v + "\r\n";
  body += "--" + b +
          "\r\nContent-Disposition: form-data; name=\"data\"; filename=\"data.dat\"\r\n"
          "Content-Type: multipart/form-data\r\n\r\n" +
          save + "\r\n--" + b + "--\r\n";
  return "POST /pondrel/SVKCloud.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=" + b +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}
std::string DownloadRequest(const std::string& code) {
  const std::string body =
      "apiKey=" + UrlEncode(apiKey) + "&getFile=PondrelData.svk&user=" + UrlEncode(UserField(code));
  return "POST /pondrel/SVKCloud.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// `total` > 0: stop after that many requests (or `seconds`, whichever comes first).
int Throughput(const std::string& op, int connections, double seconds, long total = 0) {
  const std::string save(4096, 's');
  std::vector<std::vector<double>> latencies(static_cast<size_t>(connections));
  std::atomic<long> errors{0}, reconnects{0}, sent{0};
  std::atomic<bool> go{false}, stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < connections; ++t) {
    threads.emplace_back([&, t] {
      Tls c;
      std::string body, code;
      if (!c.Open() || !c.Send(CodeRequest()) || c.Receive(code) != 200 || !c.Send(UploadRequest(code, save)) ||
          c.Receive(body) != 200) {
        ++errors;
        return;
      }
      const std::string request = op == "upload" ? UploadRequest(code, save) : DownloadRequest(code);
      while (!go.load()) std::this_thread::yield();
      while (!stop.load()) {
        const auto t0 = Clock::now();
        int status = c.Send(request) ? c.Receive(body) : 0;
        if (status == 0) {  // a server may close a kept-alive connection after so many requests: open another
          c.Close();
          ++reconnects;
          status = c.Open() && c.Send(request) ? c.Receive(body) : 0;
        }
        if (total > 0 && ++sent >= total) stop.store(true);
        latencies[size_t(t)].push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        if (status != 200 || (op == "download" ? body != save : !body.empty())) {
          ++errors;
          if (status == 0) return;
        }
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  go.store(true);
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (!stop.load() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  stop.store(true);
  for (auto& th : threads) th.join();
  seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  for (auto& v : latencies) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  std::printf("%s connections=%d requests_per_s=%.0f p99_ms=%.2f errors=%ld reconnects=%ld\n", op.c_str(), connections,
              double(all.size()) / seconds, all.empty() ? 0.0 : all[all.size() * 99 / 100] * 1e3, errors.load(),
              reconnects.load());
  return errors.load() == 0 ? 0 : 1;
}

long RssKb(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

int Abuse(int pid, double seconds) {
  std::atomic<bool> stop{false};
  std::atomic<int> slowOpen{0}, silentOpen{0}, floods{0};
  std::atomic<long> floodBytes{0};
  std::vector<std::thread> threads;
  // 64 TLS clients from 127.0.0.2, one header byte every 3 s.
  for (int i = 0; i < 64; ++i)
    threads.emplace_back([&] {
      Tls c;
      if (!c.Open("127.0.0.2")) return;
      ++slowOpen;
      const std::string head = "POST /pondrel/SVKCloud.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
      for (size_t k = 0; !stop.load(); ++k) {
        if (!c.Send(std::string(1, k < head.size() ? head[k] : 'a'))) return;
        for (int w = 0; w < 30 && !stop.load(); ++w) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  // 320 TCP connections that never say a word, from 127.0.0.3 to 127.0.0.7.
  std::vector<int> silent;
  for (int i = 0; i < 320; ++i) {
    const std::string source = "127.0.0." + std::to_string(3 + i / 64);
    const int fd = Connect(source.c_str());
    if (fd >= 0) silent.push_back(fd), ++silentOpen;
  }
  // 8 header floods from 127.0.0.8: header lines that never end, as fast as the server takes them.
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      const std::string line = "X-Flood: " + std::string(1000, 'f') + "\r\n";
      while (!stop.load() && floodBytes.load() < 8L * 100 << 20) {  // cut off, it comes back
        Tls c;
        if (!c.Open("127.0.0.8")) continue;
        ++floods;
        if (!c.Send("GET /healthz HTTP/1.1\r\n")) continue;
        while (!stop.load() && c.Send(line)) floodBytes += long(line.size());
      }
    });
  long peakRss = 0;
  double slowest = 0;
  int rounds = 0, failed = 0;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  const std::string save(4096, 'x');
  while (Clock::now() < end) {
    const auto t0 = Clock::now();
    Tls c;
    std::string code, body;
    const bool ok = c.Open() && c.Send(CodeRequest()) && c.Receive(code) == 200 && c.Send(UploadRequest(code, save)) &&
                    c.Receive(body) == 200 && c.Send(DownloadRequest(code)) && c.Receive(body) == 200 && body == save;
    slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - t0).count());
    ++rounds;
    failed += !ok;
    peakRss = std::max(peakRss, RssKb(pid));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  stop.store(true);
  for (int fd : silent) ::close(fd);
  for (auto& th : threads) th.join();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  std::printf(
      "abuse slow_tls=%d silent_tcp=%d flood_connections=%d flood_mib=%ld rounds=%d failed=%d "
      "slowest_round_trip_ms=%.1f "
      "peak_rss_mb=%.1f rss_after_mb=%.1f\n",
      slowOpen.load(), silentOpen.load(), floods.load(), floodBytes.load() >> 20, rounds, failed, slowest * 1e3,
      double(peakRss) / 1024, double(RssKb(pid)) / 1024);
  return failed == 0 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: see the top of bench/server_load.cpp\n");
    return 2;
  }
  const std::string mode = argv[1];
  port = std::atoi(argv[2]);
  caFile = argv[3];
  apiKey = argv[4];
  std::signal(SIGPIPE, SIG_IGN);  // a server that hangs up on a flood is an error code
  ctx = SSL_CTX_new(TLS_client_method());
  SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  if (mode == "throughput" && (argc == 8 || argc == 9))
    return Throughput(argv[5], std::atoi(argv[6]), std::atof(argv[7]), argc == 9 ? std::atol(argv[8]) : 0);
  if (mode == "abuse" && argc == 7) return Abuse(std::atoi(argv[5]), std::atof(argv[6]));
  std::fprintf(stderr, "usage: see the top of bench/server_load.cpp\n");
  return 2;
}
