// Options' list of owned fish: one row per fish with its kind, size and age, and selling one (never the
// last) for its price.
#include <algorithm>

#include "clock/time_server.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/ui/ui.h"
#include "screens/options.h"
#include "screens/popup_window.h"
#include "screens/ui_manager.h"
#include "services/analytics_manager.h"
#include "services/sound_manager.h"
#include "state/data_manager.h"
#include "text/composite_format.h"
#include "text/language_helper.h"

namespace {
void ClickSound() {
  if (SoundManager* sm = SoundManager::instance()) sm->Play(SoundType::CLICK);
}

std::string FishName(int32_t kind) {
  return kind >= 0 && kind < DataManager::FISH_TYPE_NUM ? LanguageHelper::GetFishName(kind) : "?";
}
}  // namespace

void Options::UpdateFishList() {
  for (Ref<GameObject>& row : fishList) {
    if (GameObject* g = row.Get()) {
      g->SetActive(false);  // out of the layout now; destroyed at the end of the frame
      GameObject::Destroy(g);
    }
  }
  fishList.clear();
  GameObject* list = content ? content->gameObject() : nullptr;
  if (!list || !fishRowTemplate.build) return;
  auto& fish = DataManager::player_fish_list.Get();
  const DateTime now = TimeServer::currentDate();
  for (size_t i = 0; i < fish.size(); ++i) {
    const FishData& f = *fish[i];
    GameObject* row = Scene::instance()->Instantiate(fishRowTemplate, list);
    row->SetName("fishRow" + std::to_string(i));
    row->SetSiblingIndex(static_cast<int>(i) + 1);
    if (GameObject* button = row->FindChild("Button")) {
      if (fish.size() == 1) {
        button->SetActive(false);  // the last fish cannot be sold
      } else {
        const auto index = static_cast<int32_t>(i);
        if (auto* b = button->GetComponent<Button>()) {
          b->RemoveAllListeners();
          Ref<Options> self(this);
          b->AddListener([self, index] {
            if (Options* o = self.Get()) o->OnClickSellFish(index);
          });
        }
        if (GameObject* label = button->FindChild("Text")) {
          if (Text* t = label->GetComponent<Text>()) t->text = LanguageHelper::GetText(TextType::BtnSell);
        }
      }
    }
    if (GameObject* image = row->FindChild("Image")) {
      if (auto* img = image->GetComponent<Image>()) {
        const bool known = f.fish_type_id >= 0 && f.fish_type_id < DataManager::FISH_TYPE_NUM;
        img->sprite = known ? Sprite::Load("thumbs/thumb" + std::to_string(f.fish_type_id) + ".png") : nullptr;
      }
    }
    if (GameObject* label = row->FindChild("Text")) {
      if (Text* t = label->GetComponent<Text>()) {
        const int32_t day = std::max(1, CalendarDaysBetween(f.born_date, now) + 1);
        t->text = FishName(f.fish_type_id) + NEW_LINE_STRING +
                  CompositeFormat::Format(LanguageHelper::GetText(TextType::OptionsFishData), day,
                                          FishData::ScaleToMM(f.body_scale));
      }
    }
    fishList.emplace_back(row);
  }
}

void Options::OnClickSellFish(int32_t index) {
  auto& fish = DataManager::player_fish_list.Get();
  if (index < 0 || static_cast<size_t>(index) >= fish.size()) return;
  const int32_t kind = fish[static_cast<size_t>(index)]->fish_type_id;
  // A kind the catalogue does not know has no price: it can still leave the tank, for nothing.
  const int32_t price = kind >= 0 && kind < DataManager::FISH_TYPE_NUM ? DataManager::GetSellPrice(kind) : 0;
  std::string rowText;
  if (static_cast<size_t>(index) < fishList.size()) {
    if (GameObject* row = fishList[static_cast<size_t>(index)].Get()) {
      if (GameObject* label = row->FindChild("Text")) {
        if (Text* t = label->GetComponent<Text>()) rowText = t->text;
      }
    }
  }
  const std::string message =
      CompositeFormat::Format(LanguageHelper::GetText(TextType::OptionsSellConfirm), price) + "\n\n" + rowText;
  if (PopupWindow* popup = PopupWindow::instance()) {
    popup->SetText(message);
    popup->SetButtonText(LanguageHelper::GetText(TextType::BtnYes), LanguageHelper::GetText(TextType::BtnCancel), "");
    Ref<Options> self(this);
    // The record itself is captured, so the sale takes the fish that was shown even if the list changed.
    std::weak_ptr<FishData> record = fish[static_cast<size_t>(index)];
    popup->Show({.end_callback =
                     [self, index, price, record](CLOSE_TYPE type) {
                       Options* o = self.Get();
                       if (type != CLOSE_TYPE::OK || !o) return;
                       auto& list = DataManager::player_fish_list.Get();
                       const auto still = record.lock();
                       if (!still || static_cast<size_t>(index) >= list.size() ||
                           list[static_cast<size_t>(index)] != still)
                         return;
                       o->SellFish(index, price);
                     },
                 .showCancel = true});
  }
  ClickSound();
}

void Options::SellFish(int32_t index, int32_t price) {
  auto& fish = DataManager::player_fish_list.Get();
  if (index < 0 || static_cast<size_t>(index) >= fish.size()) return;
  const std::shared_ptr<FishData> sold = fish[static_cast<size_t>(index)];
  {
    SaveBatch batch;  // the fish and its price are one change
    DataManager::RemovePlayerFish(index);
    FishData::CheckGrowUp(false);
    // The growth check stores the list only when a fish grew; the sale must be kept either way.
    DataManager::SavePlayerFishList();
    DataManager::UserGold = DataManager::UserGold + price;
  }
  // Told and taken out of the tank only once the sale is stored.
  AnalyticsManager::Log("Sold", "message",
                        std::to_string(sold->fish_type_id) + "," + CompositeFormat::ToString(sold->body_scale));
  sold->DeleteFishBody();
  UpdateFishList();
  UIManager::ShowMessage(CompositeFormat::Format(LanguageHelper::GetText(TextType::OptionsSold), price), 0,
                         PopupWindow::DEFAULT_HEIGHT, nullptr);
}
