#pragma once
// VideoSequence: the "video" both local ad networks play, drawn with the UI toolkit over the tank: a house
// reel of the fish varieties for about 15 s, with a countdown, a progress bar and a close button. It runs on
// the main thread and tells its network what happened; the network raises its own events from there.
//
//   AdVideo (canvas, in front of every other) / backdrop / reel / caption / countdown / progress / btnClose
//
// Closing before the countdown ends is a skip. At the end the reel says the reward is earned and closes by
// itself a few seconds later.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

class Image;
class Sprite;
class Text;
class RectTransform;

class VideoSequence : public Component {
 public:
  static constexpr double END_CARD_SECONDS = 4;
  static constexpr double SECONDS_PER_PICTURE = 1.5;

  struct Events {
    std::function<void()> opened;     // the first frame is on screen
    std::function<void()> completed;  // watched to the end
    std::function<void(bool completed)> closed;
  };

  // The overlay's texts. `variety` takes {0} (the picture's number) and {1} (how many); `rewardIn` and
  // `earned` take {0}, the seconds left; `label` takes {0}, the network's name.
  struct Captions {
    std::string title = "The goldfish of Pondrel";
    std::string variety = "variety {0} of {1}";
    std::string rewardIn = "Reward in {0} s";
    std::string earned = "Reward earned · closes in {0}";
    std::string close = "Close";
    std::string label = "Ad · {0}";
    std::string network;  // shown in the label
  };
  // The game's texts in the player's language for a network's video; empty: the English ones above.
  static inline std::function<Captions(const std::string& network)> captions;

  // Builds the overlay in the active scene and starts it. `seconds` is the length before the reward.
  static VideoSequence* Play(const std::string& network, double seconds, Events events);
  // The sequence on screen, or nullptr.
  static VideoSequence* current() { return current_.Get(); }

  void OnClickClose();
  double remainingSeconds() const;
  bool isCompleted() const { return completed_; }

 protected:
  void Update() override;

 private:
  void Finish();
  void ShowPicture(size_t index);
  // Portrait and landscape keep the whole reel, its caption and the bar on screen.
  void Layout();

  static inline Ref<VideoSequence> current_;
  Events events_;
  Captions captions_;
  double length_ = 15, startedAt_ = -1;
  bool completed_ = false, closed_ = false;
  std::vector<Sprite*> pictures_;
  size_t shown_ = static_cast<size_t>(-1);
  Ref<Image> reel_, progress_;
  Ref<Text> countdown_, caption_;
  Ref<RectTransform> track_;
  int laidOutFor_ = -1;  // 1 portrait, 0 landscape
};
