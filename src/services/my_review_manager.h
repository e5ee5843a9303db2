#pragma once
// MyReviewManager: starts the platform's review flow. Whether a prompt appears is the platform's decision
// (here: a prompt that offers the game's page in the software centre); its outcome is not looked at.
#include "platform/engine/singleton_component.h"
#include "platform/engine/task.h"

class MyReviewManager : public SingletonComponent<MyReviewManager> {
 public:
  void RequestReview();

 private:
  Task RequestReviews();
};
