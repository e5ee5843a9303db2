/*
 * Serves answers made by a callback over TLS, and offers two plain TCP helpers for peers that stay
 * silent or refuse. The constructor binds first, then listens on its own thread and waits until
 * the server runs. port_ is assigned last, so ok() is true only when requests can be served.
 */
#include "server/peers/scripted_peer.h"

#include "support/wait.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

ScriptedPeer::ScriptedPeer(std::function<Answer()> answer) {
  if (!TestTls::Make(dir_.path(), tls_, error_)) return;
  server_ = std::make_unique<httplib::SSLServer>(tls_.certFile.c_str(), tls_.keyFile.c_str());
  auto handler = [this, answer](const httplib::Request&, httplib::Response& res) {
    ++requests_;
    const Answer a = answer();
    res.status = a.status;
    // A redirect status gets a Location so that a client has somewhere it could follow.
    if (a.status >= 300 && a.status < 400) res.set_header("Location", "/elsewhere");
    if (!a.body.empty()) res.set_content(a.body, "text/html");
  };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  const int port = server_->bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    error_ = "cannot bind";
    return;
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  if (!WaitFor([this] { return server_->is_running(); })) {
    error_ = "did not start";
    return;
  }
  port_ = port;
}

ScriptedPeer::~ScriptedPeer() {
  // Stopping makes the listening call return; without it the join below would wait forever.
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

namespace {
int Listen(int& fd) {
  fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}
}  // namespace

SilentPeer::SilentPeer() {
  port_ = Listen(fd_);
  ::listen(fd_, 8);  // the kernel completes the handshake; nobody ever reads or writes
}

SilentPeer::~SilentPeer() {
  ::close(fd_);
}

// Lets the kernel pick a free port, then closes the socket without ever listening on it.
int ClosedPort() {
  int fd = -1;
  const int port = Listen(fd);
  ::close(fd);
  return port;
}
