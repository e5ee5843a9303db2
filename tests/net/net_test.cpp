/*
 * Exercises name resolution, UDP sockets and TCP connections over real sockets on the loopback
 * address. In the UDP test two sockets talk to each other; in the TCP tests a Listener accepts one
 * connection on its own thread and runs the behaviour the test passes in. Servers take a port
 * chosen by the system, which is read back before a client uses it. Failures are checked through
 * the return value and often the error text, time limits through the steady clock.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/net/endpoint.h"
#include "platform/net/tcp_connection.h"
#include "platform/net/udp_socket.h"

namespace {
double MsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}
}  // namespace

TEST(Resolve, NumericAddressesAndFailures) {
  std::string error;
  auto v4 = Resolve("127.0.0.1", 123, SocketKind::Datagram, error);
  ASSERT_EQ(v4.size(), 1u);
  EXPECT_EQ(v4[0].ToString(), "127.0.0.1:123");
  auto v6 = Resolve("::1", 13, SocketKind::Stream, error, 300);
  ASSERT_FALSE(v6.empty());
  EXPECT_EQ(v6[0].ToString(), "[::1]:13");
  // The .invalid top-level domain is reserved and has no hosts, so this fails with or without a
  // network.
  EXPECT_TRUE(Resolve("no-such-host.invalid", 123, SocketKind::Datagram, error, 300).empty());
  EXPECT_NE(error.find("no-such-host.invalid"), std::string::npos);
}

TEST(UdpSocket, RoundTripShowsTheSenderAndTimesOut) {
  std::string error;
  UdpSocket server, client;
  // Port 0 lets the system pick a free port; local() gives the real number once the socket is
  // open.
  ASSERT_TRUE(server.Open(AF_INET, 200, 200, error, 0, "127.0.0.1")) << error;
  ASSERT_TRUE(client.Open(AF_INET, 200, 100, error)) << error;
  const Endpoint to = Resolve("127.0.0.1", server.local().port(), SocketKind::Datagram, error).front();
  ASSERT_TRUE(client.SendTo({1, 2, 3}, to, error)) << error;

  std::vector<uint8_t> got;
  Endpoint from;
  ASSERT_TRUE(server.ReceiveFrom(got, from, error)) << error;
  EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(from.port(), client.local().port());
  ASSERT_TRUE(server.SendTo({9}, from, error));
  ASSERT_TRUE(client.ReceiveFrom(got, from, error));
  EXPECT_TRUE(from.SameAs(to));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.ReceiveFrom(got, from, error));
  EXPECT_NE(error.find("timed out"), std::string::npos);
  // The client was opened with a limit of 100 ms, so 90 leaves a small margin.
  EXPECT_GE(MsSince(start), 90);
  EXPECT_FALSE(client.ReceiveFrom(got, from, 20, error));
}

// A listener that accepts and then does what `serve` says with the connection.
class Listener {
 public:
  // The socket listens before the thread starts, so a client may connect as soon as the
  // constructor returns: the kernel queues it until accept runs.
  explicit Listener(std::function<void(int fd)> serve) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 1);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, serve] {
      const int c = accept(fd_, nullptr, nullptr);
      if (c >= 0) {
        serve(c);
        close(c);
      }
    });
  }
  // On Linux the shutdown wakes a thread still blocked in accept; without that the join could wait
  // for ever.
  ~Listener() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  Endpoint endpoint() const {
    std::string error;
    return Resolve("127.0.0.1", port_, SocketKind::Stream, error).front();
  }

 private:
  int fd_ = -1, port_ = 0;
  std::thread thread_;
};

TEST(TcpConnection, ReadsUntilTheServerCloses) {
  Listener l([](int fd) { (void)!write(fd, "hello\n", 6); });
  TcpConnection c;
  std::string error, text;
  ASSERT_TRUE(c.Connect(l.endpoint(), 300, error)) << error;
  EXPECT_TRUE(c.ReadToEnd(text, 300, 4096, error)) << error;
  EXPECT_EQ(text, "hello\n");
}

TEST(TcpConnection, RefusedAndBoundedReads) {
  std::string error, text;
  int closedPort;
  {
    Listener probe([](int) {});
    closedPort = probe.endpoint().port();
    // This connection lets the probe's accept return. When the scope ends the listening socket
    // closes, leaving a port number that nobody listens on.
    TcpConnection unblock;
    unblock.Connect(probe.endpoint(), 300, error);
  }
  TcpConnection refused;
  EXPECT_FALSE(refused.Connect(Resolve("127.0.0.1", closedPort, SocketKind::Stream, error).front(), 300, error));
  EXPECT_NE(error.find("refused"), std::string::npos) << error;

  // A peer that trickles bytes for ever is cut off at the overall deadline.
  std::atomic<bool> stop{false};
  Listener trickle([&](int fd) {
    while (!stop && write(fd, "x", 1) == 1) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  TcpConnection c;
  ASSERT_TRUE(c.Connect(trickle.endpoint(), 300, error));
  const auto start = std::chrono::steady_clock::now();
  // A byte arrives about every 20 ms, so a limit on each single read would not expire; only one on
  // the whole call ends this at 150 ms.
  EXPECT_FALSE(c.ReadToEnd(text, 150, 4096, error));
  EXPECT_LT(MsSince(start), 1000);
  EXPECT_FALSE(text.empty());
  // Ends the writing loop before the listener's destructor joins its thread.
  stop = true;
}

TEST(TcpConnection, AnswerLongerThanTheCapIsAnError) {
  Listener l([](int fd) {
    std::string big(10000, 'y');
    (void)!write(fd, big.data(), big.size());
  });
  TcpConnection c;
  std::string error, text;
  ASSERT_TRUE(c.Connect(l.endpoint(), 300, error));
  EXPECT_FALSE(c.ReadToEnd(text, 300, 4096, error));
  // Of the 10000 bytes sent, the first 4096 are kept although the call fails.
  EXPECT_EQ(text.size(), 4096u);
}
