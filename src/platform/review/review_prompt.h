#pragma once
// The desktop's review flow: a small prompt over the game that offers to open the game's page in the
// software centre (store_url). Requesting a flow fails when there is no page to open; launching it shows
// the prompt, which answers once it is closed, whatever the player chose. Like a store's flow it reports
// nothing about the choice.
//
//   ReviewPrompt (canvas) / backdrop / window / Text, btnRate, btnLater
#include <functional>
#include <string>

#include "platform/engine/component.h"

struct ReviewInfo {
  std::string storeUrl;
};

class ReviewPrompt : public Component {
 public:
  struct Captions {
    std::string message = "Would you like to leave a review?";
    std::string rate = "Rate Pondrel";
    std::string later = "Not now";
  };
  // The game's texts in the player's language; empty: the English ones above.
  static inline std::function<Captions()> captions;
  // Tells the player that nothing could open the store page.
  static inline std::function<void(const std::string& url)> linkNotOpened;

  // Answers on the main loop in the next frame: an error text (empty for none) and the info to launch with.
  static void RequestReviewFlow(const std::string& storeUrl,
                                std::function<void(const std::string& error, ReviewInfo info)> done);
  static void LaunchReviewFlow(const ReviewInfo& info, std::function<void()> done);
  static ReviewPrompt* current() { return current_.Get(); }

  void OnClickRate();
  void OnClickLater();

 private:
  void Close();
  static inline Ref<ReviewPrompt> current_;
  ReviewInfo info_;
  std::function<void()> done_;
};
