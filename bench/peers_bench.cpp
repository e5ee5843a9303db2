// The game beside its peers, each in its own process and window of the same size on the same X display:
// the main screen with six fish, clock mode with six fish, the tank demo, the main screen minimised, a bare
// SDL2 program (this one again with --bare: one textured full-screen quad into a 640 x 1138 target and a
// linear blit to the window, 30 frames a second) and Debian's atlantis screensaver. Rounds are interleaved
// (every program once per round, with one rasteriser thread and with the driver's threads), so a change in
// the machine's load shows in every row alike.
//
// CPU is user + system seconds of the whole process per wall second (/proc/PID/stat); fps counts the
// window's damage reports from the X server (one per presented frame, whatever the program); memory is the
// largest resident set seen (VmRSS). Prints the medians over the rounds and the ratios to the screensaver.
//
//   bench_peers [--seconds S] [--warm S] [--rounds N] [--game PATH] [--before PATH] [--atlantis PATH]
//               [--only NAME,...]
// --before adds the rows of another build of the game (an older one) to the same run.
#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <epoxy/gl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// main turns the command line into a list of Programs, Display_::Run spawns and measures them one
// at a time, and the Samples are reduced to medians for the printed tables. The executable is also
// one of its own subjects: started with --bare it just runs the GL loop in Bare. Run takes the
// next window mapped on the root as the program's own, so runs must not overlap and nothing else
// should open windows on that display. A run without a valid sample is reported on stderr and left
// out of the medians.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// The bare program: what any SDL2 GL window at the game's render size costs on this driver.
int Bare(double seconds) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* win = SDL_CreateWindow("bare", 0, 0, 540, 960, SDL_WINDOW_OPENGL);
  if (!win || !SDL_GL_CreateContext(win)) return 1;
  // Swaps do not wait for the display; the delay at the end of the loop sets the pace instead.
  SDL_GL_SetSwapInterval(0);
  const int w = 640, h = 1138;
  GLuint fbo, color, tex, vao;
  glGenFramebuffers(1, &fbo);
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  auto shader = [](GLenum type, const char* src) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
  };
  const GLuint program = glCreateProgram();
  // Vertex ids 0, 1 and 2 give p = (0,0), (2,0) and (0,2), which become the clip positions
  // (-1,-1), (3,-1) and (-1,3). That one triangle covers the whole target, and vUV runs from 0 to
  // 1 across the visible part.
  glAttachShader(program, shader(GL_VERTEX_SHADER, R"(#version 330 core
out vec2 vUV;
void main() {
  vec2 p = vec2((gl_VertexID & 1) * 2, (gl_VertexID >> 1) * 2);
  vUV = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})"));
  glAttachShader(program, shader(GL_FRAGMENT_SHADER, R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUV); })"));
  glLinkProgram(program);
  // The core profile needs a bound vertex array to draw, even though the shader takes no
  // attributes.
  glGenVertexArrays(1, &vao);
  std::vector<uint8_t> px(512 * 1024 * 4);
  // Fills the texture with repeatable noise taken from bits 24 to 31 of the product: byte 1 is 158
  // and byte 2 is 60.
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 512, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // The default minifying filter expects mipmaps. With just level 0 uploaded the texture would be
  // incomplete without this line.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const auto start = Clock::now();
  for (int frame = 1; Since(start) < seconds; ++frame) {
    SDL_Event e;
    // Events are discarded, but they must be fetched or the queue would keep filling.
    while (SDL_PollEvent(&e)) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    glUseProgram(program);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, 540, 960, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(win);
    // Each frame is due at a fixed time from the start, so one late frame does not shift the later
    // ones. Frame 3 is due at 0.100 s; if 0.080 s have passed, the delay is about 20 ms.
    const double wait = frame / 30.0 - Since(start);
    if (wait > 0) SDL_Delay(static_cast<Uint32>(wait * 1000));
  }
  return 0;
}

// One row of the tables. name is the row's label and what --only matches; argv[0] must be a path,
// because posix_spawn does not search PATH.
struct Program {
  std::string name;
  std::vector<std::string> argv;
  bool minimise = false;
};

// The result of one run. A cpu of 1.0 means one core kept fully busy.
struct Sample {
  double cpu = 0, fps = 0, rssMb = 0;
};

// Returns user plus system time since the process started, or -1 if its stat file cannot be read.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may itself contain spaces or parentheses, so fields
  // are counted from the last closing one.
  const size_t close = s.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(s.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // The text after the name begins with field 3. Skipping fields 3 to 13 leaves utime (14) and
  // stime (15) as the next two.
  for (int i = 3; i <= 13 && rest >> field; ++i) {
  }
  rest >> utime >> stime;
  // Both values are in clock ticks: at 100 ticks per second, 250 + 50 ticks are 3.0 s.
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The kernel gives VmRSS in kB, so 204800 becomes 200 MB. The result is 0 when the line is not
// found, which cannot lower the maximum kept by Count.
double ResidentMb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

// Owns the X connection used for all runs. ok() is false if the display did not open or has no
// DAMAGE extension, and Run must not be called then.
class Display_ {
 public:
  Display_() : dpy_(XOpenDisplay(nullptr)) {
    if (!dpy_) return;
    // A window can go before its damage record does: such errors are expected, not fatal.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    root_ = DefaultRootWindow(dpy_);
    // This selection delivers the MapNotify events that WaitForWindow looks for.
    XSelectInput(dpy_, root_, SubstructureNotifyMask);
    int error = 0;
    // The server assigns extension event numbers at run time, so the base is kept for recognising
    // damage events in Count.
    ok_ = XDamageQueryExtension(dpy_, &damageEvent_, &error);
  }
  ~Display_() {
    if (dpy_) XCloseDisplay(dpy_);
  }
  bool ok() const { return ok_; }

  // Spawns the program, waits for its window, lets it warm up and measures it.
  bool Run(const Program& p, const std::vector<std::string>& env, double warm, double seconds, Sample& out) {
    std::vector<char*> argv, envp;
    std::vector<std::string> args = p.argv, envs = env;
    // The mode's variables go in front of the inherited ones, so a lookup that takes the first
    // match finds the mode's value.
    for (char** e = environ; *e; ++e) envs.emplace_back(*e);
    // argv and envp point into args and envs, so both must be complete before this and stay alive
    // until posix_spawn returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Removes events left by the previous program, so that an old MapNotify is not taken for this
    // program's window.
    Drain();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    const Window win = WaitForWindow(10);
    bool ok = win != 0;
    if (ok) {
      const Damage damage = XDamageCreate(dpy_, win, XDamageReportNonEmpty);
      // Warming up through Count rather than a plain sleep keeps the damage events flowing; the
      // frame count is dropped.
      Count(warm, damage, pid, nullptr);
      if (p.minimise) {
        Minimise(win);
        // One more second lets the program settle in its minimised state before measuring.
        Count(1, damage, pid, nullptr);
      }
      // Read after the warm-up, so start-up work is left out of the CPU figure.
      const double c0 = ProcessCpuSeconds(pid);
      const auto t0 = Clock::now();
      double rss = 0;
      const int frames = Count(seconds, damage, pid, &rss);
      const double wall = Since(t0);
      // Divides by the wall time that really passed, since Count can overrun slightly: 1.5 CPU
      // seconds over 10 s give 0.15.
      out.cpu = (ProcessCpuSeconds(pid) - c0) / wall;
      out.fps = frames / wall;
      out.rssMb = rss;
      // A negative value means the stat file could not be read at the end, and a non-zero waitpid
      // means the program had already exited. Either way the sample is rejected.
      ok = out.cpu >= 0 && waitpid(pid, nullptr, WNOHANG) == 0;
      XDamageDestroy(dpy_, damage);
    }
    kill(pid, SIGTERM);
    // 100 polls of 20 ms give the program about 2 s to exit after SIGTERM.
    for (int i = 0; i < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) usleep(20000);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // Waits until the server has handled all requests, so events they caused are in the queue for
    // Drain to remove.
    XSync(dpy_, False);
    Drain();
    return ok;
  }

 private:
  void Drain() {
    while (XPending(dpy_)) {
      XEvent e;
      XNextEvent(dpy_, &e);
    }
  }

  // Returns the first suitable window to be mapped, or 0 after timeout seconds.
  Window WaitForWindow(double timeout) {
    const auto t0 = Clock::now();
    while (Since(t0) < timeout) {
      while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        // An event reported on the root concerns a top-level window. Override-redirect windows,
        // such as menus and tooltips, are passed over.
        if (e.type == MapNotify && e.xmap.event == root_ && !e.xmap.override_redirect) return e.xmap.window;
      }
      // Polls instead of blocking in XNextEvent, which would not return if no window came and so
      // would defeat the timeout.
      usleep(2000);
    }
    return 0;
  }

  // As a window manager iconifies a window: the state SDL reads as minimised, then unmapped.
  void Minimise(Window win) {
    const Atom state = XInternAtom(dpy_, "_NET_WM_STATE", False);
    const Atom hidden = XInternAtom(dpy_, "_NET_WM_STATE_HIDDEN", False);
    // For format 32 Xlib reads the data as an array of long, which is the size of an Atom even
    // where long has 64 bits.
    XChangeProperty(dpy_, win, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&hidden), 1);
    XUnmapWindow(dpy_, win);
    XFlush(dpy_);
  }

  // Damage reports within a few milliseconds of each other belong to one presented frame.
  int Count(double seconds, Damage damage, pid_t pid, double* rss) {
    const auto t0 = Clock::now();
    // Starting both marks one second in the past lets the first damage report count and the first
    // memory reading happen at once.
    auto lastFrame = t0 - std::chrono::seconds(1);
    auto lastRss = t0 - std::chrono::seconds(1);
    int frames = 0;
    while (Since(t0) < seconds) {
      while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (e.type == damageEvent_ + XDamageNotify) {
          // Empties the damage region. At the NonEmpty level the next event comes when the region
          // turns from empty to damaged, so without this the count would stall.
          XDamageSubtract(dpy_, damage, None, None);
          // The gap is measured from the previous report, not from the last counted one. Reports
          // at 0, 3 and 6 ms make one frame, and one at 33 ms starts the second.
          if (std::chrono::duration<double>(Clock::now() - lastFrame).count() > 0.004) ++frames;
          lastFrame = Clock::now();
        }
      }
      // Memory is read about twice a second, and not at all during the warm-up, which passes no
      // rss.
      if (rss && Since(lastRss) > 0.5) {
        *rss = std::max(*rss, ResidentMb(pid));
        lastRss = Clock::now();
      }
      // The short sleep keeps this process from taking up a core that the measured program could
      // use.
      usleep(1000);
    }
    return frames;
  }

  Display* dpy_;
  Window root_ = 0;
  int damageEvent_ = 0;
  bool ok_ = false;
};

// Takes a copy because it sorts. An even count gives the mean of the middle two, so 1, 2, 4, 10
// give 3; an empty list gives 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A returning player with six fish, past the tutorial, with time servers on loopback that never answer.
std::string GameData(const std::string& root, const std::string& name, bool clockMode) {
  const std::string dir = root + "/" + name;
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the save is written out before a
  // program is spawned on it.
  std::ofstream(dir + "/PondrelData.svk")
      << R"({"tutorial_status":{"__type":"int","value":3},"UserGold":{"__type":"int","value":12345},)"
      << (clockMode ? R"("isClockMode":{"__type":"bool","value":true},)" : "")
      << R"("whatsNewVersion":{"__type":"string","value":")" PONDREL_VERSION R"("},)"
      << R"("substrate":{"__type":"int","value":2},"SubstrateMax":{"__type":"int","value":2},)"
      << R"("deco":{"__type":"int","value":3},"DecoMax":{"__type":"int","value":3},)"
      << R"("plant":{"__type":"int","value":1},"PlantMax":{"__type":"int","value":1},)"
      << R"("player_fish_list":{"__type":"List<FishData>","value":[{"fish_type_id":0,"body_scale":2.0},)"
      << R"({"fish_type_id":7,"body_scale":1.8},{"fish_type_id":13,"body_scale":1.6},)"
      << R"({"fish_type_id":20,"body_scale":2.0},{"fish_type_id":25,"body_scale":1.7},)"
      << R"({"fish_type_id":29,"body_scale":1.9}]}})";
  return dir;
}

}  // namespace

// Returns 2 for an unknown argument and 1 when the setup fails. Single runs that fail do not
// change the exit code.
int main(int argc, char** argv) {
  double seconds = 10, warm = 3;
  int rounds = 3;
  std::string game = PONDREL_BINARY_DIR "/pondrel", before, atlantis, only;
  for (const char* a : {"/usr/libexec/xscreensaver/atlantis", "/usr/lib/xscreensaver/atlantis"}) {
    // The first path that is executable wins, and --atlantis can replace it.
    if (atlantis.empty() && access(a, X_OK) == 0) atlantis = a;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : "";
    // Handled before the X connection for measuring is opened, so the child process is nothing but
    // the GL program.
    if (a == "--bare") return Bare(std::atof(v));
    if (a == "--seconds")
      seconds = std::atof(argv[++i]);
    else if (a == "--warm")
      warm = std::atof(argv[++i]);
    else if (a == "--rounds")
      rounds = std::atoi(argv[++i]);
    else if (a == "--game")
      game = argv[++i];
    else if (a == "--before")
      before = argv[++i];
    else if (a == "--atlantis")
      atlantis = argv[++i];
    else if (a == "--only")
      only = "," + std::string(argv[++i]) + ",";
    else {
      std::fprintf(stderr, "bench_peers: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  Display_ x;
  if (!x.ok()) {
    std::fprintf(stderr, "bench_peers: needs an X display with the DAMAGE extension (run it under xvfb-run)\n");
    return 1;
  }
  char self[4096] = {};
  // readlink does not terminate its result; the zeroed buffer and the spare byte do.
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
  char tmpl[] = "/tmp/pondrel-peers-XXXXXX";
  const std::string root = mkdtemp(tmpl) ? tmpl : "/tmp";
  std::ofstream(root + "/config.json")
      << R"({"time": {"ntp_servers": ["127.0.0.1:9"], "daytime_server": "127.0.0.1:9"}})";
  // The bare program must outlast the warm-up and the measurement, or Run would reject it as
  // exited. With the defaults that is 3 + 10 + 5 = 18 s.
  const double life = warm + seconds + 5;
  auto gameRun = [&](const std::string& binary, const std::string& data, std::vector<std::string> extra) {
    std::vector<std::string> v = {binary, "--window", "540x960", "--config", root + "/config.json", "--data-dir", data};
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
  };
  std::vector<Program> programs = {{"bare", {self, "--bare", std::to_string(life)}}};
  for (const auto& [binary, suffix] : {std::pair{game, ""}, std::pair{before, " before"}}) {
    // Without --before the second path is empty and its rows are left out.
    if (binary.empty()) continue;
    // Each build has its own folder, so neither reads what the other has saved.
    const std::string s = suffix, d = root + "/" + (s.empty() ? "now" : "before");
    programs.push_back({"main six fish" + s, gameRun(binary, GameData(d, "main", false), {})});
    programs.push_back({"clock six fish" + s, gameRun(binary, GameData(d, "clock", true), {})});
    programs.push_back({"demo tank" + s, gameRun(binary, d + "/demo", {"--demo", "tank"})});
    programs.push_back({"minimised" + s, gameRun(binary, GameData(d, "minimised", false), {}), true});
  }
  if (!atlantis.empty()) {
    programs.push_back({"atlantis", {atlantis, "-window", "-geometry", "540x960"}});
  } else {
    std::printf("atlantis is MISSING: install xscreensaver-gl-extra (scripts/setup --dev); no ratios to it\n");
  }
  if (!only.empty()) {
    std::erase_if(programs, [&](const Program& p) {
      // Commas around both the list and the name make the search match whole names, so "main six
      // fish" does not select "main six fish before". bare and atlantis stay because other rows
      // are compared with them.
      return p.name != "bare" && p.name != "atlantis" && only.find("," + p.name + ",") == std::string::npos;
    });
  }
  // LP_NUM_THREADS sets the thread count of Mesa's llvmpipe rasteriser. The second mode adds
  // nothing to the inherited environment.
  const std::vector<std::pair<std::string, std::vector<std::string>>> modes = {
      {"one rasteriser thread (LP_NUM_THREADS=1)", {"LP_NUM_THREADS=1"}}, {"the driver's threads", {}}};
  // Keyed by mode and program index, so programs must not change from here on.
  std::map<std::pair<size_t, size_t>, std::vector<Sample>> samples;
  // With the defaults and six programs this makes 3 * 2 * 6 = 36 runs of at least 13 s, nearly 8
  // minutes.
  for (int r = 0; r < rounds; ++r) {
    for (size_t m = 0; m < modes.size(); ++m) {
      for (size_t p = 0; p < programs.size(); ++p) {
        Sample s;
        if (x.Run(programs[p], modes[m].second, warm, seconds, s)) {
          samples[{m, p}].push_back(s);
        } else {
          std::fprintf(stderr, "bench_peers: %s did not run\n", programs[p].name.c_str());
        }
      }
    }
  }
  std::printf("%d rounds of %.0f s each (after %.0f s warm-up), 540 x 960 window\n", rounds, seconds, warm);
  for (size_t m = 0; m < modes.size(); ++m) {
    std::printf("\n== %s\n", modes[m].first.c_str());
    std::printf("%-22s %10s %6s %8s %12s %14s\n", "program", "CPU s/s", "fps", "RSS MB", "x atlantis", "RSS over bare");
    // The member pointer picks the figure, so each column gets its own median and a row need not
    // match any single run.
    auto med = [&](size_t p, double Sample::*f) {
      std::vector<double> v;
      for (const Sample& s : samples[{m, p}]) v.push_back(s.*f);
      return Median(v);
    };
    double atlantisCpu = 0, bareRss = 0;
    // Both reference figures are found before any row is printed, because the rows need them
    // wherever those programs stand in the list.
    for (size_t p = 0; p < programs.size(); ++p) {
      if (programs[p].name == "atlantis") atlantisCpu = med(p, &Sample::cpu);
      if (programs[p].name == "bare") bareRss = med(p, &Sample::rssMb);
    }
    for (size_t p = 0; p < programs.size(); ++p) {
      // A program with no successful run in this mode gets no row.
      if (samples[{m, p}].empty()) continue;
      const double cpu = med(p, &Sample::cpu), rss = med(p, &Sample::rssMb);
      char ratio[32] = "-";
      // The ratio stays "-" without a figure for atlantis. A CPU of 0.12 against 0.40 prints 0.30.
      if (atlantisCpu > 0) std::snprintf(ratio, sizeof ratio, "%.2f", cpu / atlantisCpu);
      // The last column is signed, and the bare program's own row shows +0.
      std::printf("%-22s %10.3f %6.1f %8.0f %12s %+14.0f\n", programs[p].name.c_str(), cpu, med(p, &Sample::fps), rss,
                  ratio, rss - bareRss);
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
