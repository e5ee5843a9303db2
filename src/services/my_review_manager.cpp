/*
 * Runs the platform's two review calls one after the other as a task that polls once per frame, so
 * that the callbacks only have to store what they are given.
 */
#include "services/my_review_manager.h"

#include <memory>

#include "core/settings.h"
#include "platform/engine/log.h"
#include "platform/review/review_prompt.h"

void MyReviewManager::RequestReview() {
  StartTask(RequestReviews());
}

Task MyReviewManager::RequestReviews() {
  struct Answer {
    bool done = false;
    std::string error;
    ReviewInfo info;
  };
  // Shared with the callback, so the answer outlives whichever of task and callback ends first.
  auto request = std::make_shared<Answer>();
  ReviewPrompt::RequestReviewFlow(Settings::Get().storeUrl, [request](const std::string& error, ReviewInfo info) {
    request->done = true;
    request->error = error;
    request->info = std::move(info);
  });
  while (!request->done) co_await NextFrame{};
  if (!request->error.empty()) {
    Debug::Log("Review: " + request->error);
    co_return;
  }
  auto launched = std::make_shared<bool>(false);
  ReviewPrompt::LaunchReviewFlow(request->info, [launched] { *launched = true; });
  while (!*launched) co_await NextFrame{};
}
