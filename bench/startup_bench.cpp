// Start-up: from process start to the first frame on screen, the median of 10 runs, for the game and for a
// bare baseline (this program started again with --bare-window: SDL window, GL 3.3 context, one cleared
// frame swapped). Both print "First frame" on stderr when the frame is presented; the time is taken here,
// from just before the process is spawned to that line. Each launch starts once the last one is gone: killed
// at its first frame, a process still frees its memory and the X server still closes its window for a while,
// and a launch on top of that measured 15-55 ms slower, for either program, than one on a quiet machine.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 10;
constexpr useconds_t kSettleMicros = 300 * 1000;  // after each launch ends

int BareWindow() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (!w || !SDL_GL_CreateContext(w)) return 1;
  glClearColor(0.1f, 0.2f, 0.3f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(w);
  std::fprintf(stderr, "First frame\n");
  SDL_Delay(5000);  // killed by the benchmark
  return 0;
}

// Milliseconds from spawning argv to its "First frame" line on stderr; < 0 when it never came.
double TimeToFirstFrame(std::vector<std::string> args) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFd[1]);
  double ms = -1;
  if (rc == 0) {
    std::string seen;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) {
      seen.append(buf, static_cast<size_t>(n));
      if (seen.find("First frame") != std::string::npos) {
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        break;
      }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    usleep(kSettleMicros);
  }
  close(pipeFd[0]);
  return ms;
}

void Report(benchmark::State& state, const std::vector<std::string>& args, double* out = nullptr) {
  std::vector<double> runs;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      const double ms = TimeToFirstFrame(args);
      if (ms < 0) {
        state.SkipWithError("no first frame (is there a display?)");
        return;
      }
      runs.push_back(ms);
    }
    std::sort(runs.begin(), runs.end());
    state.SetIterationTime(runs[runs.size() / 2] / 1000);
  }
  const double median = (runs[kRuns / 2 - 1] + runs[kRuns / 2]) / 2;
  state.counters["median_ms"] = median;
  state.counters["min_ms"] = runs.front();
  state.counters["max_ms"] = runs.back();
  if (out) *out = median;
}

double g_bareMs = 0;

void BM_StartBareWindow(benchmark::State& state) {
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
    state.SkipWithError("cannot find this program");
    return;
  }
  Report(state, {self, "--bare-window"}, &g_bareMs);
}
BENCHMARK(BM_StartBareWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartGame(benchmark::State& state) {
  char dir[] = "/tmp/pondrel-start-bench-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  Report(state, {PONDREL_BINARY_DIR "/pondrel", "--data-dir", dir, "--run-seconds", "5"});
  if (g_bareMs > 0) state.counters["over_bare_ms"] = state.counters["median_ms"] - g_bareMs;
  std::system((std::string("rm -rf ") + dir).c_str());
}
BENCHMARK(BM_StartGame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0) return BareWindow();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
