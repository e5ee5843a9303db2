#pragma once
// ReeflingBanner: a picture button for the maker's other game. It shows the English picture when the
// language is "en" and the Japanese one otherwise, and a press opens the game's store page (reefling_url).
//
//   ReeflingBanner (image, button) / Text
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

class GameObject;
class Image;
class Sprite;

class ReeflingBanner : public Component {
 public:
  // Entry 0 the English picture, entry 1 the Japanese one.
  std::vector<Sprite*> bannerSprites;
  Ref<Image> bannerImage;

  // The banner with its two pictures under `parent`.
  static ReeflingBanner* Create(GameObject* parent);
  void OnClick();
  // Tells the player that nothing could open a link (the screens show a message).
  static inline std::function<void(const std::string& url)> linkNotOpened;

 protected:
  void OnEnable() override;
};
