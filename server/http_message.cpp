/*
 * Turns the bytes of a connection into requests, one at a time, and answers into bytes. Parse is
 * called again as the buffer grows: once the blank line has come, ParseHead fills request_ and
 * sets bodyLength_, and when that many more bytes are there the body is taken and the status is
 * Complete. headDone_ and bodyLength_ carry the progress between calls, so Next must run before
 * the following request is parsed. A refusal goes through Fail, which leaves the answer in error_
 * and the refused bytes in the buffer.
 */
#include "http_message.h"

#include <algorithm>
#include <charconv>

namespace http {
namespace {
// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// The result points into the caller's text and lives no longer than that.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsToken(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

// Compares whole list elements, so "closed" does not count as "close"; `token` must be given in
// lower case.
bool HasToken(std::string_view list, std::string_view token) {  // "keep-alive, Upgrade" has "upgrade"
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (Lower(Trim(list.substr(0, comma))) == token) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}
}  // namespace

// An absent header and one with an empty value look the same here, and of repeated headers only
// the first is seen.
std::string_view Request::Header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (n == name) return v;
  return {};
}

Response Text(int status, std::string text) {
  Response r;
  r.status = status;
  r.contentType = "text/plain; charset=utf-8";
  r.body = std::move(text);
  return r;
}

std::string_view Reason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
  }
  return "Unknown";
}

std::string Serialize(const Response& r, bool keepAlive) {
  std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + std::string(Reason(r.status)) + "\r\n";
  if (!r.contentType.empty()) out += "Content-Type: " + r.contentType + "\r\n";
  // Taken from the body even when headOnly leaves it out below, so a HEAD answer states the length
  // a GET would have. For the 408 text "The request took too long" it is 25.
  out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
  for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
  out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  if (!r.headOnly) out += r.body;
  return out;
}

RequestParser::Status RequestParser::Fail(int status, std::string text) {
  error_ = Text(status, std::move(text));
  return Status::Failed;
}

// Reads and clears the flag, so a caller that loops sends the interim answer once. If the body
// came along with the head, Parse is Complete before anyone asks.
bool RequestParser::TakeContinue() {
  const bool c = continuePending_;
  continuePending_ = false;
  return c;
}

// request_ may have been moved from, so it is replaced whole. The buffer is not touched: what it
// holds belongs to the next request.
void RequestParser::Next() {
  request_ = Request{};
  headDone_ = continuePending_ = false;
  bodyLength_ = 0;
}

// Gets the head without its closing blank line. NeedMore here means only that the head is
// acceptable; Parse then looks for the body.
RequestParser::Status RequestParser::ParseHead(std::string_view head) {
  size_t lineEnd = head.find("\r\n");
  const std::string_view line = head.substr(0, lineEnd);
  // First and last space: in "GET /a HTTP/1.1" they are at 3 and 6, which gives "GET", "/a" and
  // "HTTP/1.1". Further spaces end up inside the target and are refused below.
  const size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
  if (sp1 == std::string_view::npos || sp2 == sp1) return Fail(400, "Bad request: malformed request line");
  const std::string_view method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1),
                         version = line.substr(sp2 + 1);
  if (!IsToken(method) || target.empty() || target[0] != '/' || target.find(' ') != std::string_view::npos)
    return Fail(400, "Bad request: malformed request line");
  if (version.size() != 8 || version.substr(0, 7) != "HTTP/1." || version[7] < '0' || version[7] > '9')
    return Fail(505, "Only HTTP/1.x is served");
  Request& r = request_;
  r.method = std::string(method);
  r.minorVersion = version[7] - '0';
  // "/b?x=1" gives the path "/b" and the query "x=1"; nothing is percent-decoded.
  const size_t q = target.find('?');
  r.path = std::string(target.substr(0, q));
  if (q != std::string_view::npos) r.query = std::string(target.substr(q + 1));
  std::string_view rest = lineEnd == std::string_view::npos ? std::string_view{} : head.substr(lineEnd + 2);
  while (!rest.empty()) {
    lineEnd = rest.find("\r\n");
    const std::string_view h = rest.substr(0, lineEnd);
    rest = lineEnd == std::string_view::npos ? std::string_view{} : rest.substr(lineEnd + 2);
    // Checked before the header is added, so with a limit of 64 the 64th is taken and the 65th
    // refused.
    if (r.headers.size() >= limits_.maxHeaders) return Fail(431, "Too many header fields");
    const size_t colon = h.find(':');
    // A folded line (leading white space) or a name with spaces is refused, as RFC 9112 allows.
    if (colon == std::string_view::npos || !IsToken(h.substr(0, colon)))
      return Fail(400, "Bad request: malformed header");
    const std::string_view value = Trim(h.substr(colon + 1));
    // Lines were split at "\r\n" only, so a lone CR or LF can still be inside a value.
    for (char c : value)
      if (c == '\0' || c == '\r' || c == '\n') return Fail(400, "Bad request: malformed header");
    r.headers.emplace_back(Lower(h.substr(0, colon)), std::string(value));
  }
  if (!r.Header("transfer-encoding").empty()) return Fail(501, "Chunked bodies are not taken; send Content-Length");
  int lengths = 0;
  // Goes through the list itself, since Header() would hide a repeated or empty Content-Length.
  for (const auto& [name, value] : r.headers) {
    if (name != "content-length") continue;
    uint64_t n = 0;
    // from_chars takes no sign for an unsigned number and stops at the first other character, so
    // "12abc" fails the end check. A number too big for 64 bits is reported in ec and gets 400,
    // not 413.
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (++lengths > 1 || value.empty() || ec != std::errc() || end != value.data() + value.size())
      return Fail(400, "Bad request: malformed Content-Length");
    if (n > limits_.maxBodyBytes) return Fail(413, "The request is too large");
    bodyLength_ = size_t(n);
  }
  if (lengths == 0 && r.method == "POST") return Fail(411, "Content-Length is required");
  const std::string_view connection = r.Header("connection");
  // HTTP/1.1 stays open unless told to close; HTTP/1.0 closes unless asked to stay.
  r.keepAlive = r.minorVersion >= 1 ? !HasToken(connection, "close") : HasToken(connection, "keep-alive");
  r.expectContinue = Lower(r.Header("expect")) == "100-continue";
  continuePending_ = r.expectContinue && bodyLength_ > 0;
  return Status::NeedMore;
}

RequestParser::Status RequestParser::Parse(std::string& in) {
  if (!headDone_) {
    size_t start = 0;
    while (in.size() >= start + 2 && in.compare(start, 2, "\r\n") == 0) start += 2;  // stray line breaks
    const size_t end = in.find("\r\n\r\n", start);
    if (end == std::string::npos) {
      if (in.size() - start > limits_.maxHeadBytes) return Fail(431, "The request head is too large");
      if (in.find('\0', start) != std::string::npos) return Fail(400, "Bad request: a NUL byte in the head");
      return Status::NeedMore;
    }
    // Needed besides the check above, as an oversized head can arrive complete in a single read.
    if (end - start > limits_.maxHeadBytes) return Fail(431, "The request head is too large");
    const Status s = ParseHead(std::string_view(in).substr(start, end - start));
    if (s == Status::Failed) return s;
    // Stray line breaks go too: in "\r\nGET / HTTP/1.1\r\n\r\n" start is 2 and end is 16, so all
    // 20 bytes are removed.
    in.erase(0, end + 4);
    headDone_ = true;
  }
  // From here on `in` begins with the body. Without one bodyLength_ is 0 and the request is
  // complete at once; bytes past the body stay for the next request.
  if (in.size() < bodyLength_) return Status::NeedMore;
  request_.body.assign(in, 0, bodyLength_);
  in.erase(0, bodyLength_);
  return Status::Complete;
}

}  // namespace http
