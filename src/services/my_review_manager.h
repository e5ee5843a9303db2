#pragma once
// MyReviewManager: asks the platform for a store review. Until the review service is in, the request does
// nothing.
#include "core/singleton_component.h"

class MyReviewManager : public SingletonComponent<MyReviewManager> {
 public:
  void RequestReview() {}
};
