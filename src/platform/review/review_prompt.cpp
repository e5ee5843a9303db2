/*
 * Shows a dialog that asks for a review and opens the store page if the player agrees.
 * RequestReviewFlow checks the address and hands back a ReviewInfo, which LaunchReviewFlow takes
 * to build the dialog and keep the caller's callback. Both buttons go through Close, which
 * destroys the dialog and runs that callback.
 */
#include "platform/review/review_prompt.h"

#include "platform/device/device.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/threads/main_loop_queue.h"
#include "platform/ui/ui.h"

void ReviewPrompt::RequestReviewFlow(const std::string& storeUrl,
                                     std::function<void(const std::string&, ReviewInfo)> done) {
  std::string error;
  if (storeUrl.rfind("https://", 0) != 0) error = "no store page to review on";
  MainLoopQueue::Post([done = std::move(done), error, storeUrl] { done(error, ReviewInfo{storeUrl}); });
}

void ReviewPrompt::LaunchReviewFlow(const ReviewInfo& info, std::function<void()> done) {
  if (current()) {  // one prompt at a time; the second flow ends at once
    MainLoopQueue::Post(std::move(done));
    return;
  }
  ReviewPrompt* prompt = nullptr;
  // prompt is set inside the callback and used right after Build, so this needs Build to run it
  // before returning.
  Scene::instance()->Build([&] {
    GameObject* root = UiFactory::CreateCanvas("ReviewPrompt");
    root->GetComponent<Canvas>()->sortingOrder = 800;
    prompt = root->AddComponent<ReviewPrompt>();
    const Captions texts = captions ? captions() : Captions{};
    DialogStyle::AddBackdrop(root);
    Image* window = DialogStyle::AddPanel("window", root, {860, 640});
    GameObject* w = window->gameObject();
    Text* text = UiFactory::CreateText("Text", w, texts.message, 48, {780, 340});
    text->rectTransform()->anchoredPosition = {0, 100};
    text->bestFit = true;
    Button* rate = UiFactory::CreateButton("btnRate", w, texts.rate, {360, 130});
    rate->rectTransform()->anchoredPosition = {-195, -200};
    Button* later = UiFactory::CreateButton("btnLater", w, texts.later, {360, 130}, Color::FromHex(0x5a6b70));
    later->rectTransform()->anchoredPosition = {195, -200};
    rate->AddListener([prompt] { prompt->OnClickRate(); });
    later->AddListener([prompt] { prompt->OnClickLater(); });
  });
  prompt->info_ = info;
  prompt->done_ = std::move(done);
  current_ = Ref<ReviewPrompt>(prompt);
}

void ReviewPrompt::OnClickRate() {
  // Copied first, so that nothing is read from the prompt once Close has destroyed its object.
  const std::string url = info_.storeUrl;
  const bool opened = Device::Get().OpenURL(url);
  Close();
  if (!opened && linkNotOpened) linkNotOpened(url);
}

void ReviewPrompt::OnClickLater() {
  Close();
}

void ReviewPrompt::Close() {
  // Moved out first, so the callback runs at most once and without using the prompt's members.
  auto done = std::move(done_);
  done_ = nullptr;
  GameObject::Destroy(gameObject());
  if (done) done();
}
