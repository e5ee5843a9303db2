#include "backup_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>

#include "cloud_form.h"

namespace {
void Answer(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text, "text/plain; charset=utf-8");
}
}  // namespace

BackupServer::BackupServer(BackupServerConfig config, std::unique_ptr<BackupStore> store)
    : config_(std::move(config)),
      store_(std::move(store)),
      codeLimiter_(config_.codesPerWindow, config_.limitWindowSeconds),
      missLimiter_(config_.missesPerWindow, config_.limitWindowSeconds) {}

BackupServer::~BackupServer() {
  Stop();
}

int64_t BackupServer::Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void BackupServer::ExpireNow() {
  try {
    const int64_t gone = store_->Expire(Now() - config_.expireSeconds);
    if (gone > 0 && !config_.quiet) std::fprintf(stderr, "expired %lld backups\n", static_cast<long long>(gone));
  } catch (const StoreError& e) {
    std::fprintf(stderr, "expiry failed: %s\n", e.what());
  }
}

void BackupServer::Routes() {
  httplib::SSLServer& s = *server_;
  s.set_payload_max_length(config_.maxUploadBytes + 16 * 1024);  // room for the form around the file
  const int threads = config_.threads;
  s.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
  s.set_keep_alive_max_count(1000);
  s.set_tcp_nodelay(true);  // answers are small: never wait for the peer's delayed ack
  if (!config_.quiet) {
    s.set_logger([](const httplib::Request& req, const httplib::Response& res) {
      std::fprintf(stderr, "%s %s %s %d %zu\n", req.remote_addr.c_str(), req.method.c_str(), req.path.c_str(),
                   res.status, res.body.size());
    });
  }
  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "request failed: %s\n", e.what());
    } catch (...) {
    }
    Answer(res, 500, "Server error");
  });

  s.Get("/pondrel/uniqueId.php", [this](const httplib::Request& req, httplib::Response& res) {
    if (!codeLimiter_.Allow(req.remote_addr, Now())) return Answer(res, 429, "Too many requests");
    for (int attempt = 0; attempt < 8; ++attempt) {
      const std::string code = backup::NewTransferCode();
      if (store_->AddCode(backup::Sha256Hex(code), backup::Sha256Hex(backup::UserFieldOfCode(code)), Now())) {
        res.status = 200;
        res.set_content(code, "text/plain; charset=us-ascii");
        return;
      }
    }
    Answer(res, 503, "No code is free; try again");
  });

  s.Post("/pondrel/SVKCloud.php", [this](const httplib::Request& req, httplib::Response& res) {
    backup::FormFields fields;
    std::optional<std::string> fileData;
    if (req.is_multipart_form_data()) {
      for (const auto& [name, part] : req.files) {
        if (name == "data" && part.filename.size()) {
          if (fileData) return Answer(res, 400, "Bad request: the file part is repeated");
          fileData = part.content;
        } else if (!part.filename.empty()) {
          return Answer(res, 400, "Bad request: unknown file part");
        } else {
          fields.emplace_back(name, part.content);
        }
      }
    } else if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
      auto parsed = backup::ParseUrlEncoded(req.body);
      if (!parsed) return Answer(res, 400, "Bad request: malformed form");
      fields = std::move(*parsed);
    } else {
      return Answer(res, 415, "Unsupported form type");
    }
    const backup::ParsedRequest parsed = backup::ReadCloudRequest(fields, fileData);
    // The key is checked before anything about the request is said.
    bool keyOk = false;
    for (const auto& [name, value] : fields)
      if (name == "apiKey") keyOk = backup::KeysEqual(value, config_.apiKey);
    if (!keyOk) return Answer(res, 403, "Forbidden");
    if (!parsed.request) return Answer(res, 400, "Bad request: " + parsed.problem);
    const backup::CloudRequest& r = *parsed.request;
    const std::string userKey = backup::Sha256Hex(r.user);
    switch (r.op) {
      case backup::CloudRequest::Op::Put:
        if (r.data.size() > config_.maxUploadBytes) return Answer(res, 413, "The file is too large");
        if (r.data.empty()) return Answer(res, 400, "Bad request: the file is empty");
        // Only codes this service handed out can store anything.
        if (!store_->KnownUser(userKey)) return Answer(res, 403, "Unknown code");
        store_->Put(userKey, r.fileName, r.fileTime, r.data, Now());
        res.status = 200;
        return;
      case backup::CloudRequest::Op::Get: {
        if (missLimiter_.Exhausted(req.remote_addr, Now())) return Answer(res, 429, "Too many requests");
        auto data = store_->Get(userKey, r.fileName);
        if (!data) {
          missLimiter_.Allow(req.remote_addr, Now());
          res.status = 200;
          return;
        }
        res.status = 200;
        res.set_content(std::move(*data), "application/octet-stream");
        return;
      }
      case backup::CloudRequest::Op::Delete:
        store_->Remove(userKey, r.fileName);
        res.status = 200;
        return;
    }
  });
}

bool BackupServer::Bind(std::string& error) {
  if (config_.apiKey.empty()) {
    error = "no API key: give --api-key-file";
    return false;
  }
  server_ = std::make_unique<httplib::SSLServer>(config_.certFile.c_str(), config_.keyFile.c_str());
  if (!server_->is_valid()) {
    error = "cannot load the TLS certificate or key (" + config_.certFile + ", " + config_.keyFile + ")";
    return false;
  }
  Routes();
  // The library listens with a backlog of 5; a burst of connections would see dropped handshakes retried a
  // second later. The listening socket is remembered here and given the system's backlog after the bind.
  int listenFd = -1;
  server_->set_socket_options([&listenFd](socket_t sock) {
    httplib::default_socket_options(sock);
    listenFd = sock;
  });
  if (config_.port == 0) {
    port_ = server_->bind_to_any_port(config_.host);
    if (port_ <= 0) {
      error = "cannot listen on " + config_.host;
      return false;
    }
  } else {
    if (!server_->bind_to_port(config_.host, config_.port)) {
      error = "cannot listen on " + config_.host + ":" + std::to_string(config_.port);
      return false;
    }
    port_ = config_.port;
  }
  if (listenFd >= 0) ::listen(listenFd, SOMAXCONN);
  ExpireNow();
  sweeper_ = std::thread([this] {
    for (int ticks = 0; !stopping_.load();) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (++ticks >= 3000) {
        ticks = 0;
        ExpireNow();
      }
    }
  });
  return true;
}

bool BackupServer::Start(std::string& error) {
  if (!Bind(error)) return false;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

bool BackupServer::Run(std::string& error) {
  if (!Bind(error)) return false;
  return server_->listen_after_bind();
}

void BackupServer::Stop() {
  stopping_.store(true);
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  if (sweeper_.joinable()) sweeper_.join();
}
