#pragma once
// HTTP/1.1 as the backup server speaks it: a request read whole (head, then a body of Content-Length bytes)
// by an incremental parser with caps on every size, and an answer written in one piece. No chunked bodies,
// no upgrades; several requests in a row on one connection (pipelining) are read one after the other.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace http {

struct Request {
  std::string method, path, query;  // path without the query; query without the '?'
  int minorVersion = 1;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  bool keepAlive = true;
  bool expectContinue = false;
  // The first header of that (lower-case) name, or "".
  std::string_view Header(std::string_view name) const;
};

struct Response {
  int status = 200;
  std::string contentType;  // empty: no Content-Type (an empty body)
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // extra headers (Allow, Retry-After)
  bool headOnly = false;                                     // the answer to a HEAD: headers as for GET, no body
};
Response Text(int status, std::string text);
std::string_view Reason(int status);
std::string Serialize(const Response& r, bool keepAlive);

struct Limits {
  size_t maxHeadBytes = 16 * 1024;  // request line and headers
  size_t maxHeaders = 64;
  size_t maxBodyBytes = 1 << 20;
};

// Feed it the bytes of a connection; it takes one request at a time from the front of the buffer.
class RequestParser {
 public:
  enum class Status { NeedMore, Complete, Failed };
  explicit RequestParser(Limits limits) : limits_(limits) {}
  // Consumes a whole request from the front of `in` when it is there. Failed: `error()` is the answer to send
  // before the connection is closed (400, 411, 413, 431, 501, 505).
  Status Parse(std::string& in);
  // The head of the request being read has arrived (its body may still be on its way).
  bool headDone() const { return headDone_; }
  // True once after the head of a request that asked for "Expect: 100-continue".
  bool TakeContinue();
  Request& request() { return request_; }
  const Response& error() const { return error_; }
  void Next();  // ready for the next request on the connection

 private:
  Status Fail(int status, std::string text);
  Status ParseHead(std::string_view head);

  Limits limits_;
  Request request_;
  Response error_;
  bool headDone_ = false, continuePending_ = false;
  size_t bodyLength_ = 0;
};

}  // namespace http
