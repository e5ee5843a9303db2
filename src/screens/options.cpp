#include "screens/options.h"

#include "screens/overlay_panel.h"
#include "screens/ui_manager.h"
#include "text/language_helper.h"

Options* Options::Create(GameObject* canvas) {
  GameObject* root = OverlayPanel::Build(canvas, "options", LanguageHelper::GetText(TextType::BtnOptions), [] {
    if (UIManager* ui = UIManager::instance()) ui->OnClickOptionsClose(true);
  });
  return root->AddComponent<Options>();
}
