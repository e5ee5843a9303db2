#pragma once
// HttpExchange: one HTTPS request run on a worker thread, so the frame never waits on the network. The main
// loop polls done() (a task's WaitUntil) and then reads response(); nothing else is shared with the worker.
//
//   auto call = HttpExchange::Start({.method = "POST", .url = url, .headers = {...}, .body = form});
//   co_await WaitUntil{[&] { return call->done(); }};
//   const HttpResponse& r = call->response();
//
// HTTPS only, peer and host verified (against `caFile` when given, else the system's store), no redirects.
// The time-outs and the response size cap end the exchange as a transport failure. Destroying the exchange
// cancels it (within about a second) and waits for the worker.
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string body;                  // sent with POST
  std::string caFile;                // empty: the system's trust store
  double connectTimeoutSeconds = 10;
  double totalTimeoutSeconds = 30;
  // An exchange slower than this for lowSpeedSeconds in a row is abandoned.
  long lowSpeedBytesPerSecond = 1;
  long lowSpeedSeconds = 15;
  size_t maxResponseBytes = 1 << 20;
};

struct HttpResponse {
  bool transportFailed = false;
  std::string transportError;  // set when transportFailed
  long status = 0;
  std::string body;
};

class HttpExchange {
 public:
  static std::shared_ptr<HttpExchange> Start(HttpRequest request);
  ~HttpExchange();
  HttpExchange(const HttpExchange&) = delete;
  HttpExchange& operator=(const HttpExchange&) = delete;

  bool done() const { return done_.load(std::memory_order_acquire); }
  // Only after done().
  const HttpResponse& response() const { return response_; }

  // Runs the exchange on the calling thread (the worker's body; benchmarks and tools call it directly).
  static HttpResponse Perform(const HttpRequest& request, const std::atomic<bool>* cancel = nullptr);

 private:
  HttpExchange() = default;
  HttpRequest request_;
  HttpResponse response_;
  std::atomic<bool> done_{false};
  std::atomic<bool> cancel_{false};
  std::thread worker_;
};
