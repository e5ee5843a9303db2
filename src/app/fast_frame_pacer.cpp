/*
 * Holds each frame of a fast run to a minimum real duration. From construction to destruction it
 * also has SdkWorker follow the game time that BeginFrame publishes.
 */
#include "app/fast_frame_pacer.h"

#include <sys/prctl.h>

#include <thread>

#include "platform/engine/time.h"
#include "platform/threads/sdk_worker.h"

// The default 50 us timer slack would double every short sleep.
FastFramePacer::FastFramePacer() {
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  // Published before following starts, so the worker has a current game time from the outset.
  SdkWorker::PublishGameTime(Time::realtimeSinceStartup());
  SdkWorker::FollowGameClock(true);
}

FastFramePacer::~FastFramePacer() {
  SdkWorker::FollowGameClock(false);
}

void FastFramePacer::BeginFrame() {
  frameStart_ = std::chrono::steady_clock::now();
  SdkWorker::PublishGameTime(Time::realtimeSinceStartup());
}

void FastFramePacer::EndFrame() {
  const auto end = frameStart_ + kMinimumFrame;
  if (std::chrono::steady_clock::now() < end) std::this_thread::sleep_until(end);
}
