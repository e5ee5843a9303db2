/*
 * Plays a full-screen picture reel as a canvas component, timed by the real clock. Play builds the
 * widgets, stores references to them and runs the first Update itself. Update derives the picture,
 * bar and countdown from the time since startedAt_, so a slow frame skips ahead instead of
 * stretching the video. Passing length_ fires `completed` once; the end card then stays for
 * END_CARD_SECONDS before Finish. The close button also leads to Finish, which reports `closed` a
 * single time.
 */
#include "platform/ads/video_sequence.h"

#include <cmath>
#include <filesystem>

#include "platform/engine/application.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/ui/ui.h"

namespace {
constexpr Color kGold = Color::FromHex(0xf2c14e);

RectTransform* Place(Component* c, Vector2 anchor, Vector2 position, Vector2 size) {
  RectTransform* rt = c->rectTransform();
  rt->anchorMin = rt->anchorMax = anchor;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return rt;
}

// A caption with its {0} and {1} filled in.
std::string Fill(std::string pattern, const std::string& a, const std::string& b = {}) {
  // Searching resumes after the inserted text, so a value that contains its own mark cannot loop
  // forever. "variety {0} of {1}" with 3 and 12 gives "variety 3 of 12"; without a second value,
  // {1} is replaced by nothing.
  for (const auto& [mark, value] : {std::pair<std::string, const std::string&>{"{0}", a}, {"{1}", b}}) {
    for (size_t at = pattern.find(mark); at != std::string::npos; at = pattern.find(mark, at + value.size())) {
      pattern.replace(at, mark.size(), value);
    }
  }
  return pattern;
}

// The packaged fish pictures, in catalogue order; the reel loops over them.
std::vector<Sprite*> ReelPictures() {
  std::vector<Sprite*> out;
  for (int i = 0;; ++i) {
    const std::string rel = "thumbs/thumb" + std::to_string(i) + ".png";
    std::error_code ec;
    // The first missing number ends the list, so the files must be numbered from 0 without gaps. A
    // file that exists but does not load is left out and the count goes on.
    if (!std::filesystem::exists(std::filesystem::path(Application::resourcesPath()) / rel, ec)) break;
    if (Sprite* s = Sprite::Load(rel)) out.push_back(s);
  }
  return out;
}
}  // namespace

VideoSequence* VideoSequence::Play(const std::string& network, double seconds, Events events) {
  VideoSequence* sequence = nullptr;
  Scene::instance()->Build([&] {
    GameObject* root = UiFactory::CreateCanvas("AdVideo");
    root->GetComponent<Canvas>()->sortingOrder = 900;
    sequence = root->AddComponent<VideoSequence>();
    sequence->events_ = std::move(events);
    sequence->length_ = seconds > 0 ? seconds : 0;
    Captions& texts = sequence->captions_;
    // The texts are settled before any widget is built, since the label and the close button copy
    // them from here. A caption set without a network name falls back to the one passed in.
    if (captions) texts = captions(network);
    if (texts.network.empty()) texts.network = network;

    // A video covers the whole screen: nothing of the game shows through, and presses stay off the tank.
    DialogStyle::AddBackdrop(root, DialogStyle::kCover);
    Image* reel = UiFactory::CreatePanel("reel", root, {0, 0}, Color::White(), 40);
    Place(reel, {0.5f, 0.5f}, {0, 80}, {820, 820});
    reel->preserveAspect = true;
    sequence->reel_ = reel;

    Text* caption = UiFactory::CreateText("caption", root, "", 52, {0, 0});
    Place(caption, {0.5f, 0.5f}, {0, -430}, {1000, 160});
    caption->bestFit = true;
    sequence->caption_ = caption;

    // One line beside the close button, however long the language makes it.
    Text* countdown = UiFactory::CreateText("countdown", root, "", 48, {0, 0}, TextAnchor::MiddleLeft);
    Place(countdown, {0, 1}, {330, -110}, {600, 100});
    countdown->color = kGold;
    countdown->wrap = false;
    countdown->bestFit = true;
    countdown->minFontSize = 30;
    sequence->countdown_ = countdown;

    Image* track = UiFactory::CreatePanel("track", root, {0, 0}, Color::FromHex(0x1f4a52), 8);
    Place(track, {0.5f, 0}, {0, 120}, {900, 16});
    sequence->track_ = track->rectTransform();
    Image* progress = UiFactory::CreatePanel("progress", track->gameObject(), {0, 0}, kGold, 8);
    RectTransform* prt = progress->rectTransform();
    // Anchored and pivoted at the track's left edge, the bar grows to the right as Update widens
    // it. The track's width of 900 must match the factor used there.
    prt->anchorMin = {0, 0};
    prt->anchorMax = {0, 1};
    prt->pivot = {0, 0.5f};
    prt->sizeDelta = {0, 0};
    sequence->progress_ = progress;

    Text* ad =
        UiFactory::CreateText("label", root, Fill(texts.label, texts.network), 36, {0, 0}, TextAnchor::MiddleLeft);
    Place(ad, {0, 0}, {330, 60}, {600, 60});
    ad->color = Color::FromHex(0x8fb8bd);
    ad->wrap = false;
    ad->bestFit = true;

    Button* close = UiFactory::CreateButton("btnClose", root, texts.close, {240, 110}, Color::FromHex(0x5a6b70));
    Place(close, {1, 1}, {-160, -110}, {240, 110});
    close->AddListener([sequence] { sequence->OnClickClose(); });
  });
  sequence->pictures_ = ReelPictures();
  // The clock starts after the pictures are loaded, so loading time does not eat into the video.
  sequence->startedAt_ = Time::realtimeSinceStartup();
  // Set before the first Update and the `opened` callback, so that code called from either can
  // find the sequence through current().
  current_ = Ref<VideoSequence>(sequence);
  sequence->Update();  // the first frame is drawn before anything is reported
  if (sequence->events_.opened) sequence->events_.opened();
  return sequence;
}

double VideoSequence::remainingSeconds() const {
  const double left = length_ - (Time::realtimeSinceStartup() - startedAt_);
  return left > 0 ? left : 0;
}

void VideoSequence::ShowPicture(size_t index) {
  // shown_ starts at the largest size_t, so index 0 still draws the first picture. The index
  // itself keeps growing and only `n` wraps: with 5 pictures, index 7 shows "variety 3 of 5".
  if (index == shown_ || pictures_.empty()) return;
  shown_ = index;
  const size_t n = index % pictures_.size();
  if (reel_) reel_->sprite = pictures_[n];
  if (caption_) {
    caption_->text = captions_.title + "\n<size=40>" +
                     Fill(captions_.variety, std::to_string(n + 1), std::to_string(pictures_.size())) + "</size>";
  }
}

void VideoSequence::Layout() {
  // A square screen counts as portrait. laidOutFor_ starts at -1, so the first call always lays
  // out, and later ones act only when the orientation changes.
  const int portrait = Screen::width() <= Screen::height() ? 1 : 0;
  if (portrait == laidOutFor_) return;
  laidOutFor_ = portrait;
  if (auto* scaler = GetComponent<CanvasScaler>()) {
    scaler->referenceResolution = portrait ? Vector2{1080, 1920} : Vector2{1920, 1080};
    scaler->fit = portrait ? CanvasScaler::Fit::Width : CanvasScaler::Fit::Height;
  }
  if (reel_) reel_->rectTransform()->anchoredPosition = {0, portrait ? 80.f : 70.f};
  if (reel_) reel_->rectTransform()->sizeDelta = portrait ? Vector2{820, 820} : Vector2{600, 600};
  if (caption_) caption_->rectTransform()->anchoredPosition = {0, portrait ? -430.f : -320.f};
  if (track_) track_->anchoredPosition = {0, portrait ? 120.f : 90.f};
}

void VideoSequence::Update() {
  if (closed_) return;
  Layout();
  const double elapsed = Time::realtimeSinceStartup() - startedAt_;
  // At 4.6 seconds, 4.6 / 1.5 truncates to 3, the fourth picture.
  ShowPicture(static_cast<size_t>(elapsed / SECONDS_PER_PICTURE));
  if (pictures_.empty() && caption_) caption_->text = captions_.title;
  if (progress_) {
    // A zero length counts as full at once, which also avoids dividing by zero.
    const double share = length_ > 0 ? std::min(1.0, elapsed / length_) : 1.0;
    progress_->rectTransform()->sizeDelta = {static_cast<float>(900 * share), 0};
  }
  if (!completed_ && elapsed >= length_) {
    completed_ = true;
    if (events_.completed) events_.completed();
  }
  if (countdown_) {
    if (!completed_) {
      // Rounding up shows 15 with 14.2 seconds left, and keeps 1 on screen through the last
      // second.
      countdown_->text = Fill(captions_.rewardIn, std::to_string(static_cast<int>(std::ceil(remainingSeconds()))));
    } else {
      // With a 15 second video, 16.5 seconds elapsed leaves 15 + 4 - 16.5 = 2.5, shown as 3.
      const double left = length_ + END_CARD_SECONDS - elapsed;
      countdown_->text = Fill(captions_.earned, std::to_string(static_cast<int>(std::ceil(std::max(0.0, left)))));
    }
  }
  if (completed_ && elapsed >= length_ + END_CARD_SECONDS) Finish();
}

void VideoSequence::OnClickClose() {
  Finish();
}

void VideoSequence::Finish() {
  if (closed_) return;
  // Set first, so a second press, or an Update that still arrives, does nothing.
  closed_ = true;
  // Moved into a local because events_ is emptied next. Closing during the end card still reports
  // true, as completed_ was set when the countdown ended.
  auto closed = std::move(events_.closed);
  events_ = {};
  GameObject::Destroy(gameObject());
  if (closed) closed(completed_);
}
