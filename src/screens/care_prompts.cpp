/*
 * Writes the status line and turns cleanliness and satiety into at most one care prompt, cleaning
 * ahead of feeding. Step keeps a flag for each need, and ShowPrompt and HidePrompt carry the flags
 * out by fading one shared text. A change from one prompt to the other goes through HidePrompt,
 * and ShowPrompt refuses until that fade has ended.
 */
#include "screens/care_prompts.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "screens/hand_instruction.h"
#include "screens/ui_manager.h"
#include "state/data_manager.h"
#include "text/composite_format.h"
#include "text/language_helper.h"

namespace {
// The size line: "40.0", or "40.0~52.5" when the fish differ.
std::string SizeText() {
  const std::string lo = CompositeFormat::ToString(FishData::min_mm, "f1");
  const std::string hi = CompositeFormat::ToString(FishData::max_mm, "f1");
  // Compares the rounded texts, not the numbers: 40.01 and 40.04 both read "40.0" and give a
  // single size.
  return lo == hi ? lo : lo + "~" + hi;
}
}  // namespace

std::string CarePrompts::FormatStatus(int& c, int& s) const {
  const int day = DataManager::day_count;
  const auto gold = static_cast<int64_t>(std::nearbyint(static_cast<float>(DataManager::UserGoldView)));
  c = DataManager::cleanliness;
  // Stores state although the method is const, and comes before the read so that s is the value
  // after the store.
  DataManager::satiety_rate.StoreAutoFeedFloor();
  s = DataManager::satiety_rate;
  return CompositeFormat::Format(statusStr, day, gold, SizeText(), c, s);
}

void CarePrompts::Step() {
  int c = 0, s = 0;
  std::string line = FormatStatus(c, s);
  if (Text* t = ui_.statsText.Get(); t && t->text != line) t->text = std::move(line);

  const TUTORIL_STATUS phase = DataManager::tutorial_status;
  // Between 51 and 99 the flag keeps its value: switched on at 50, it stays on at 70 and goes off
  // at 100. This keeps the prompt from flickering around one limit.
  if (c >= 100) {
    showCleanupPrompt = false;
  } else if (c <= 50 && phase >= P1_CLEAN_UP) {
    showCleanupPrompt = true;
  }
  if (s < 51) {
    showFeedPrompt = true;
  } else if (s == 100) {
    showFeedPrompt = false;
  }
  if (showCleanupPrompt) {
    // The feeding prompt has to fade out first; the cleaning prompt comes up on a later frame.
    if (promptStatus == 2) {
      HidePrompt();
    } else {
      ShowPrompt(1);
    }
  } else if (showFeedPrompt) {
    // A cleaning prompt left from before the water was cleaned goes at once: it must not ask for a cleaning
    // while the panel already reads 100 % (the cleaning popup follows only 2.7 s later).
    if (promptStatus == 1) {
      HidePrompt();
    } else if (phase >= P2_FEED) {
      ShowPrompt(2);
    }
  } else {
    HidePrompt();
  }
}

void CarePrompts::ShowPrompt(int pstatus) {
  Text* prompt = ui_.promptText.Get();
  // The object stays active during the fade-out, so this also keeps a new prompt from overwriting
  // a line that is still fading.
  if (!prompt || promptShowed || prompt->gameObject()->activeSelf()) return;
  Debug::Log("UIManager: prompt " + std::to_string(pstatus));
  promptStatus = pstatus;
  UpdatePromptMessage();
  promptShowed = true;
  prompt->gameObject()->SetActive(true);
  promptTween.Stop();
  prompt->color = Color(140.f / 255.f, 1, 1, 0);
  promptTween = Tween::Fade(prompt->gameObject(), 1, 0.3f).SetDelay(0.5f);
  if (DataManager::tutorial_status.Get() <= P2_FEED) {
    if (pstatus == 1 && ui_.handClean) ui_.handClean->Show(1);
    if (pstatus == 2 && ui_.handFeed) ui_.handFeed->Show(2);
  }
}

void CarePrompts::HidePrompt() {
  // Step calls this on every frame without a need; without the guard each call would restart the
  // fade and its end would not be reached.
  if (!promptShowed) return;
  promptShowed = false;
  promptTween.Stop();
  if (Text* prompt = ui_.promptText.Get()) {
    Ref<UIManager> self(&ui_);
    Ref<Text> line(prompt);
    promptTween = Tween::Fade(prompt->gameObject(), 0, 0.3f).OnComplete([self, line] {
      if (line) line->gameObject()->SetActive(false);
      if (self) self->prompts.promptStatus = 0;
    });
  } else {
    // With no text there is no fade whose end could reset the status.
    promptStatus = 0;
  }
  if (ui_.handClean) ui_.handClean->Hide();
  if (ui_.handFeed) ui_.handFeed->Hide();
}

void CarePrompts::UpdatePromptMessage() {
  Text* prompt = ui_.promptText.Get();
  if (!prompt) return;
  prompt->text = promptStatus == 2   ? LanguageHelper::GetText(TextType::PromptFeeding)
                 : promptStatus == 1 ? LanguageHelper::GetText(TextType::PromptCleaning)
                                     : std::string();
}
