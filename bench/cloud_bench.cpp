// The backup server and the game's client: one backup round trip against the curl command line sending the
// same bytes, and 500 concurrent uploads of 4 kB from 50 connections on SQLite and on PostgreSQL.
//   build-release/bench/bench_cloud
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "cloud/cloud_file_client.h"
#include "cloud/cloud_wire.h"
#include "cloud_form.h"
#include "server/peers/backup_peer.h"
#include "server/peers/postgres_peer.h"

namespace {
using Clock = std::chrono::steady_clock;

// Both benchmarks send backup uploads over HTTPS to an in-process BackupPeer and report timings
// they take themselves as manual time. IssueCode registers a transfer code in the peer's store,
// and the uploads carry the user field made from that code's first six characters and the rest.
// The round-trip benchmark sends one prepared request through HttpExchange and then through curl,
// while ConcurrentUploads drives many httplib connections from threads. Replies that are not a
// success go into the errors counter and do not stop the run, so read the timings together with
// it.
std::string IssueCode(BackupPeer& peer) {
  const std::string code = backup::NewTransferCode();
  // The store receives hashes of the code and of its user field. The plain code goes back to the
  // caller, which needs it to build uploads.
  peer.server().store().AddCode(backup::Sha256Hex(code), backup::Sha256Hex(backup::UserFieldOfCode(code)), 1);
  return code;
}

void BM_BackupRoundTripAgainstCurlCommandLine(benchmark::State& state) {
  BackupPeer peer;
  if (!peer.ok()) return state.SkipWithError(peer.error().c_str());
  const std::string code = IssueCode(peer);
  const std::string save(4096, 'x');
  // Built once outside the loop, so both senders transmit an identical body and neither timing
  // includes building it.
  HttpRequest request =
      CloudFileClient::UploadRequest(peer.baseUrl() + "/pondrel/SVKCloud.php", BackupPeer::API_KEY, "PondrelData.svk",
                                     cloud_wire::UserField(code.substr(0, 6), code.substr(6)), "1700000000", save);
  request.caFile = peer.tls().caFile;
  const std::string bodyFile = peer.dir() + "/body";
  {
    // curl takes the body from a file because --data-binary @file sends the bytes unaltered.
    FILE* f = std::fopen(bodyFile.c_str(), "wb");
    std::fwrite(request.body.data(), 1, request.body.size(), f);
    std::fclose(f);
  }
  // The reply body is discarded and -w prints just the status code. The empty Expect header stops
  // curl from asking for a 100-continue, which could add a wait to its time.
  const std::string curl = "curl -s -o /dev/null -w '%{http_code}' --cacert '" + peer.tls().caFile + "' -H '" +
                           request.headers[0] + "' -H 'Expect:' --data-binary @'" + bodyFile + "' '" + request.url +
                           "'";
  double clientSeconds = 0, curlSeconds = 0;
  int64_t errors = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const HttpResponse r = HttpExchange::Perform(request);
    const auto t1 = Clock::now();
    errors += r.transportFailed || r.status != 200;
    // popen goes through a shell, so curl's time includes starting the processes as well as the
    // exchange.
    FILE* p = popen(curl.c_str(), "r");
    char status[8] = {0};
    // Three characters are read into a zeroed buffer of eight, so the status is terminated for the
    // comparison.
    errors += !p || std::fread(status, 1, 3, p) != 3 || std::string(status) != "200";
    // pclose waits for curl to exit, so t2 is taken after the whole command has finished.
    if (p) pclose(p);
    const auto t2 = Clock::now();
    const double client = std::chrono::duration<double>(t1 - t0).count();
    clientSeconds += client;
    curlSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(client);
  }
  const double n = double(state.iterations());
  state.counters["client_ms"] = clientSeconds / n * 1e3;
  state.counters["curl_cli_ms"] = curlSeconds / n * 1e3;
  state.counters["ratio"] = clientSeconds / curlSeconds;  // the goal: below 1.2
  state.counters["errors"] = double(errors);
}
BENCHMARK(BM_BackupRoundTripAgainstCurlCommandLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void ConcurrentUploads(benchmark::State& state, const std::string& db) {
  // 500 uploads over 50 connections make 10 per thread.
  constexpr int kConnections = 50, kUploads = 500;
  BackupPeer peer(db, [](BackupServerConfig& c) {
    c.threads = 0;  // the defaults of the binary
    c.ioThreads = 0;
  });
  if (!peer.ok()) return state.SkipWithError(peer.error().c_str());
  std::vector<std::string> codes;
  // One code per connection, so no two threads upload for the same code.
  for (int i = 0; i < kConnections; ++i) codes.push_back(IssueCode(peer));
  const std::string save(4096, 's');
  std::vector<double> latencies;
  int64_t errors = 0;
  double wall = 0;
  for (auto _ : state) {
    // Each thread appends to its own vector, so the latencies need no lock. The outer vector has
    // its full size before the first thread starts.
    std::vector<std::vector<double>> perThread(kConnections);
    std::atomic<int64_t> failed{0};
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kConnections; ++t) {
      // t is captured by value because the loop changes it while the threads run.
      threads.emplace_back([&, t] {
        httplib::SSLClient client("127.0.0.1", peer.server().port());
        client.set_ca_cert_path(peer.tls().caFile.c_str());
        client.enable_server_certificate_verification(true);
        // The ten posts of a thread can share one connection. It is opened by the first post,
        // whose latency therefore includes the TCP and TLS handshakes.
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        const std::string& code = codes[size_t(t)];
        for (int i = 0; i < kUploads / kConnections; ++i) {
          const HttpRequest r = CloudFileClient::UploadRequest("", BackupPeer::API_KEY, "PondrelData.svk",
                                                               cloud_wire::UserField(code.substr(0, 6), code.substr(6)),
                                                               std::to_string(1700000000 + i), save);
          // Post wants the bare media type, so the header's name and separator are cut off.
          const std::string type = r.headers[0].substr(std::string("Content-Type: ").size());
          const auto t0 = Clock::now();
          auto res = client.Post("/pondrel/SVKCloud.php", r.body, type.c_str());
          perThread[size_t(t)].push_back(std::chrono::duration<double>(Clock::now() - t0).count());
          // Success is a 200 with an empty body; a 200 that carries text counts as failed.
          if (!res || res->status != 200 || !res->body.empty()) ++failed;
        }
      });
    }
    // The latencies and the failure count are read after the join, when no thread writes them any
    // more.
    for (auto& th : threads) th.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    wall += seconds;
    state.SetIterationTime(seconds);
    for (auto& v : perThread) latencies.insert(latencies.end(), v.begin(), v.end());
    errors += failed;
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["requests_per_s"] = double(latencies.size()) / wall;
  // With 3 iterations of 500 uploads the index is 1500 * 99 / 100 = 1485 in the sorted list.
  state.counters["p99_ms"] = latencies.empty() ? 0 : latencies[latencies.size() * 99 / 100] * 1e3;
  state.counters["errors"] = double(errors);
}

void BM_ConcurrentUploadsSqlite(benchmark::State& state) {
  ConcurrentUploads(state, "");
}
BENCHMARK(BM_ConcurrentUploadsSqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConcurrentUploadsPostgres(benchmark::State& state) {
  // Static, so the peer is constructed on the first call and reused if the benchmark runs again.
  static PostgresPeer pg;
  if (!pg.unavailable().empty()) return state.SkipWithError(pg.unavailable().c_str());
  ConcurrentUploads(state, pg.Url());
}
BENCHMARK(BM_ConcurrentUploadsPostgres)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace
