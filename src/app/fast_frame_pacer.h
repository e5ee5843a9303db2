#pragma once
// FastFramePacer: in --fast mode every frame still lasts a sliver of real time (50 us), so network answers,
// which take real time, arrive within a few simulated frames instead of after the run has ended; the
// frames' own work is most of an hour of play's 11 to 15 s.
#include <chrono>

#include "platform/engine/app.h"

class FastFramePacer : public AppBackend {
 public:
  static constexpr std::chrono::microseconds kMinimumFrame{50};
  FastFramePacer();
  void BeginFrame() override { frameStart_ = std::chrono::steady_clock::now(); }
  void EndFrame() override;

 private:
  std::chrono::steady_clock::time_point frameStart_ = std::chrono::steady_clock::now();
};
