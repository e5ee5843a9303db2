#pragma once
// FastFramePacer: in --fast mode every frame still lasts a sliver of real time (50 us), so network answers,
// which take real time, arrive within a few simulated frames instead of after the run has ended; the
// frames' own work is most of an hour of play's 11 to 15 s. The local SDKs' delays (an ad network's
// start-up, a video's load) then count the game's clock, as the game's own timers do.
#include <chrono>

#include "platform/engine/app.h"

class FastFramePacer : public AppBackend {
 public:
  static constexpr std::chrono::microseconds kMinimumFrame{50};
  FastFramePacer();
  ~FastFramePacer() override;
  void BeginFrame() override;
  void EndFrame() override;

 private:
  std::chrono::steady_clock::time_point frameStart_ = std::chrono::steady_clock::now();
};
