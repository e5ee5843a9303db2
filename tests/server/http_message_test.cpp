/*
 * Exercises the request parser, the response serializer, the rate limiter, address grouping and
 * log quoting directly, with no server or socket involved. The parser tests share one pattern:
 * Parse takes bytes off the front of the caller's buffer until a request completes, and Next must
 * come before the following request is parsed. The limiter is given its times as plain numbers, so
 * windows expire without waiting. The tables pair an input with its exact expected result, and
 * failure messages name the case.
 */
#include "http_message.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "rate_limiter.h"
#include "server_log.h"

using Status = http::RequestParser::Status;

TEST(HttpParser, PipelinedRequestsAreTakenOneAfterTheOther) {
  http::RequestParser p({});
  // One buffer holds three whole requests and the start of a fourth. The last lacks only its blank
  // line, so Parse must answer NeedMore until the two missing bytes are appended below.
  std::string in =
      "GET /healthz HTTP/1.1\r\nHost: a\r\n\r\n"
      "POST /pondrel/SVKCloud.php?x=1 HTTP/1.1\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello"
      "GET /x HTTP/1.0\r\n\r\n"
      "GET /y HTTP/1.1\r\n";
  ASSERT_EQ(p.Parse(in), Status::Complete);
  EXPECT_EQ(p.request().method, "GET");
  EXPECT_EQ(p.request().path, "/healthz");
  EXPECT_TRUE(p.request().keepAlive);
  p.Next();
  ASSERT_EQ(p.Parse(in), Status::Complete);
  EXPECT_EQ(p.request().path, "/pondrel/SVKCloud.php");
  EXPECT_EQ(p.request().query, "x=1");
  EXPECT_EQ(p.request().body, "hello");
  EXPECT_FALSE(p.request().keepAlive);
  p.Next();
  ASSERT_EQ(p.Parse(in), Status::Complete);
  EXPECT_FALSE(p.request().keepAlive) << "HTTP/1.0 closes unless asked";
  p.Next();
  EXPECT_EQ(p.Parse(in), Status::NeedMore);
  in += "\r\n";
  EXPECT_EQ(p.Parse(in), Status::Complete);
  EXPECT_TRUE(in.empty());
}

TEST(HttpParser, ABodyArrivesInPiecesAndMayAskToContinue) {
  http::RequestParser p({});
  // The head announces 6 body bytes but only "ab" is here, so the head counts as done while the
  // request does not. TakeContinue yields true once per request, which keeps a caller from sending
  // the interim answer twice.
  std::string in = "POST /a HTTP/1.1\r\nContent-Length: 6\r\nExpect: 100-continue\r\n\r\nab";
  EXPECT_EQ(p.Parse(in), Status::NeedMore);
  EXPECT_TRUE(p.headDone());
  EXPECT_TRUE(p.TakeContinue());
  EXPECT_FALSE(p.TakeContinue());
  in += "cdef";
  ASSERT_EQ(p.Parse(in), Status::Complete);
  EXPECT_EQ(p.request().body, "abcdef");
}

TEST(HttpParser, RefusalsCarryTheirStatus) {
  http::Limits limits;
  limits.maxHeadBytes = 1024;
  limits.maxHeaders = 8;
  limits.maxBodyBytes = 100;
  std::string manyHeaders = "GET / HTTP/1.1\r\n";
  // Nine short headers against a cap of 8. At 8 bytes each they stay far below the 1024-byte head
  // cap, so only the header count can cause the 431.
  for (int i = 0; i < 9; ++i) manyHeaders += "X-" + std::to_string(i) + ": 1\r\n";
  // The refusals are told apart by status, so a change in the order of the parser's checks can
  // show up here. The last input needs an explicit length because construction from a plain
  // literal would stop at the NUL; its 23 bytes include the literal's own terminator.
  const struct {
    std::string in;
    int status;
  } cases[] = {
      {"GET / HTTP/1.1\r\nX: " + std::string(2000, 'a'), 431},  // a head that never ends is cut at the cap
      {"GET / HTTP/1.1\r\nX: " + std::string(2000, 'a') + "\r\n\r\n", 431},
      {manyHeaders + "\r\n", 431},
      {"POST / HTTP/1.1\r\nContent-Length: 101\r\n\r\n", 413},
      {"POST / HTTP/1.1\r\n\r\n", 411},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
      {"GET / HTTP/2.0\r\n\r\n", 505},
      {"GET / HTTP/1.1 x\r\n\r\n", 400},
      {"GET noslash HTTP/1.1\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\n folded: x\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nNo colon\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 400},
      {std::string("GET / HTTP/1.1\r\nX: a\0b", 23), 400},
  };
  for (const auto& c : cases) {
    http::RequestParser p(limits);
    // Parse modifies the buffer it is given, so it gets a copy and the table entry stays whole for
    // the failure messages.
    std::string in = c.in;
    ASSERT_EQ(p.Parse(in), Status::Failed) << c.in.substr(0, 60);
    EXPECT_EQ(p.error().status, c.status) << c.in.substr(0, 60);
    EXPECT_FALSE(p.error().body.empty());
  }
}

// A response to HEAD keeps the headers the full answer would have: Content-Length stays 18, the
// length of "Method not allowed", although no body follows the blank line.
TEST(HttpParser, AnswersToHeadCarryNoBody) {
  http::Response r = http::Text(405, "Method not allowed");
  r.headers.emplace_back("Allow", "GET");
  r.headOnly = true;
  const std::string s = http::Serialize(r, true);
  EXPECT_EQ(s,
            "HTTP/1.1 405 Method Not Allowed\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 18\r\n"
            "Allow: GET\r\nConnection: keep-alive\r\n\r\n");
}

TEST(RateLimits, MemoryIsBoundedAndTheLeastRecentGoesFirst) {
  RateLimiter limiter(2, 3600, /*capacity=*/3);
  for (const char* c : {"a", "a", "b", "c"}) EXPECT_TRUE(limiter.Allow(c, 100)) << c;
  // The limit is 2 calls per window, so the third is refused. The refusal still counts as a
  // sighting: it makes "a" more recent than "b", which is why "b" is dropped when "d" arrives and
  // "a" is still exhausted afterwards.
  EXPECT_FALSE(limiter.Allow("a", 100));
  EXPECT_TRUE(limiter.Allow("d", 100));  // "b" was seen least recently and makes room
  EXPECT_EQ(limiter.size(), 3u);
  EXPECT_TRUE(limiter.Exhausted("a", 100));
  EXPECT_FALSE(limiter.Exhausted("a", 100 + 3600)) << "a new window";
  for (int i = 0; i < 100000; ++i) limiter.Allow("x" + std::to_string(i), 200);
  EXPECT_EQ(limiter.size(), 3u);
}

// IPv4 clients are counted by full address, also when written as IPv4-mapped IPv6. Other IPv6
// addresses are cut to their first 64 bits, so 2001:db8:1:2::1 and
// 2001:db8:1:2:aaaa:bbbb:cccc:dddd share one limit while 2001:db8:1:3::1 has its own.
TEST(RateLimits, ClientsAreAddressesAndIpv6Prefixes) {
  const struct {
    const char* address;
    const char* client;
  } cases[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"::ffff:192.0.2.7", "192.0.2.7"},
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
  };
  for (const auto& c : cases) {
    sockaddr_storage s{};
    // inet_pton fills in only the address bytes, so the family is set by hand in each branch. The
    // mapped form is not valid IPv4 text and takes the IPv6 branch.
    if (inet_pton(AF_INET, c.address, &reinterpret_cast<sockaddr_in*>(&s)->sin_addr) == 1) {
      s.ss_family = AF_INET;
    } else {
      ASSERT_EQ(inet_pton(AF_INET6, c.address, &reinterpret_cast<sockaddr_in6*>(&s)->sin6_addr), 1) << c.address;
      s.ss_family = AF_INET6;
    }
    EXPECT_EQ(ClientOfAddress(reinterpret_cast<sockaddr*>(&s)), c.client) << c.address;
  }
}

// A plain word is logged bare; an empty value or one with spaces, quotes or control characters is
// quoted. Inner newlines become spaces, a trailing one is dropped, quotes and backslashes are
// escaped, and the bell character turns into a question mark.
TEST(ServerLog, ValuesStayOnOneLineAndReadBack) {
  const struct {
    const char* value;
    const char* logged;
  } cases[] = {
      {"cloud", "cloud"},
      {"", "\"\""},
      {"address in use", "\"address in use\""},
      {"ERROR:  x\nDETAIL:  y\n", "\"ERROR:  x DETAIL:  y\""},
      {"a=\"b\"\\", "\"a=\\\"b\\\"\\\\\""},
      {"bell\a", "\"bell?\""},
  };
  for (const auto& c : cases) EXPECT_EQ(server_log::Quote(c.value), c.logged) << c.value;
}
