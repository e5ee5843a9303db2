#include "screens/shop.h"

#include "screens/overlay_panel.h"
#include "screens/ui_manager.h"
#include "text/language_helper.h"

Shop* Shop::Create(GameObject* canvas) {
  GameObject* root = OverlayPanel::Build(canvas, "shop", LanguageHelper::GetText(TextType::BtnShop), [] {
    if (UIManager* ui = UIManager::instance()) ui->OnClickShopClose(true);
  });
  return root->AddComponent<Shop>();
}
