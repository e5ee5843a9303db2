/*
 * Fills the callback slots of the video, banner and review overlays with lambdas that call the
 * game's text lookup and link message. Texts are looked up when a hook runs, not when it is
 * installed, so each call asks the language helper afresh.
 */
#include "app/text_hooks.h"

#include "platform/review/review_prompt.h"
#include "platform/ads/video_sequence.h"
#include "screens/link_opener.h"
#include "services/reefling_banner.h"
#include "text/language_helper.h"

void InstallTextHooks() {
  VideoSequence::captions = [](const std::string& network) {
    auto text = [](TextType t) { return LanguageHelper::GetText(t); };
    VideoSequence::Captions c;
    c.title = text(TextType::VideoTitle);
    c.variety = text(TextType::VideoVariety);
    c.rewardIn = text(TextType::VideoRewardIn);
    c.earned = text(TextType::VideoRewardEarned);
    c.close = text(TextType::BtnClose);
    c.label = text(TextType::VideoAdLabel);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test. A
    // name with neither prefix leaves c.network at its default.
    if (network.rfind("primary", 0) == 0) c.network = text(TextType::AdNetworkPrimary);
    if (network.rfind("alternate", 0) == 0) c.network = text(TextType::AdNetworkAlternate);
    return c;
  };
  ReeflingBanner::linkNotOpened = [](const std::string& url) { LinkOpener::ShowNotOpened(url); };
  ReviewPrompt::linkNotOpened = [](const std::string& url) { LinkOpener::ShowNotOpened(url); };
  ReviewPrompt::captions = [] {
    return ReviewPrompt::Captions{LanguageHelper::GetText(TextType::MessageReview),
                                  LanguageHelper::GetText(TextType::ReviewRate),
                                  LanguageHelper::GetText(TextType::ReviewLater)};
  };
}
