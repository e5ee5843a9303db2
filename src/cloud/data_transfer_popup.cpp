/*
 * Builds and drives the dialog that starts a cloud upload, or a download by transfer code. Create
 * makes two panels in one faded group plus a separate busy overlay and wires the buttons; Show or
 * ShowRestore then fills in the texts and picks the panel. A request swaps the dialog for the
 * overlay and gives CloudSaveManager a callback that calls Hide, so Hide ends both the idle and
 * the busy state. Create has to come first, since Show uses the references it stores.
 */
#include "cloud/data_transfer_popup.h"

#include "cloud/cloud_save_manager.h"
#include "platform/ui/ui.h"
#include "screens/popup_window.h"
#include "services/analytics_manager.h"
#include "services/sound_manager.h"
#include "text/language_helper.h"

void DataTransferPopup::ClickSound() {
  if (SoundManager* sm = SoundManager::instance()) sm->Play(SoundType::CLICK);
}

// The start scale is set at once as well as in the tween, so the panel is already small if it is
// drawn before the tween's first step.
void DataTransferPopup::PopIn(RectTransform* panel) {
  if (!panel) return;
  GameObject* go = panel->gameObject();
  go->transform().localScale = Vector3(0.3f);
  Tween::Scale(go, Vector3(1), 0.2f).From(Vector3(0.3f)).SetEase(Ease::OutCubic);
}

// Texts are fetched at each opening, so a language change since the last one shows. The panels are
// reset too, as the dialog may have been closed on the code entry.
void DataTransferPopup::Show() {
  descriptionText->text = LanguageHelper::GetText(TextType::TransferDescription);
  backupButtonText->text = LanguageHelper::GetText(TextType::CreateBackup);
  restoreButtonText->text = LanguageHelper::GetText(TextType::Restore);
  cancelButtonText->text = LanguageHelper::GetText(TextType::BtnCancel);
  if (black) black->SetActive(false);
  gameObject()->SetActive(true);
  window->gameObject()->SetActive(true);
  inputWindow->gameObject()->SetActive(false);
  cg->alpha = 0;
  // An earlier fade still running would go on changing the alpha just set to 0.
  fadeTween_.Stop();
  scaleTween_.Stop();
  Ref<RectTransform> panel = window;
  fadeTween_ = Tween::Fade(gameObject(), 1, 0.3f).OnStart([panel] { PopIn(panel.Get()); });
}

// Show does the shared reset and fade and leaves the choice panel up, so the switch to the entry
// panel has to follow it.
void DataTransferPopup::ShowRestore() {
  Show();
  inputDescriptionText->text = LanguageHelper::GetText(TextType::EnterCode);
  enterHereText->text = LanguageHelper::GetText(TextType::EnterCodeHere);
  inputOKText->text = LanguageHelper::GetText(TextType::BtnOK);
  inputCancelText->text = LanguageHelper::GetText(TextType::BtnCancel);
  window->gameObject()->SetActive(false);
  inputWindow->gameObject()->SetActive(true);
}

void DataTransferPopup::Hide() {
  gameObject()->SetActive(false);
  if (black) black->SetActive(false);
}

void DataTransferPopup::ShowLoading() {
  gameObject()->SetActive(false);
  if (black) black->SetActive(true);
}

// The overlay goes up before Upload is called, so a callback that runs at once still finds it
// there to take down. Raised afterwards, it would stay.
void DataTransferPopup::OnCLickBackup() {
  ShowLoading();
  Ref<DataTransferPopup> self(this);
  if (CloudSaveManager* cloud = CloudSaveManager::instance())
    cloud->Upload([self] {
      if (self) self->Hide();
    });
  else
    Hide();  // nothing would ever end the busy state
  ClickSound();
}

// The dialog is already visible here, so the panels are swapped without Show and its fade, and the
// entry panel gets the pop.
void DataTransferPopup::OnCLickRestore() {
  inputDescriptionText->text = LanguageHelper::GetText(TextType::EnterCode);
  enterHereText->text = LanguageHelper::GetText(TextType::EnterCodeHere);
  inputOKText->text = LanguageHelper::GetText(TextType::BtnOK);
  inputCancelText->text = LanguageHelper::GetText(TextType::BtnCancel);
  window->gameObject()->SetActive(false);
  inputWindow->gameObject()->SetActive(true);
  PopIn(inputWindow.Get());
  ClickSound();
}

void DataTransferPopup::OnCLickExecuteRestore() {
  ShowLoading();
  Ref<DataTransferPopup> self(this);
  // The code is passed on as typed; without an input field it is empty.
  const std::string code = inputField ? inputField->text() : std::string();
  if (CloudSaveManager* cloud = CloudSaveManager::instance())
    cloud->Download(
        [self] {
          if (self) self->Hide();
        },
        code);
  else
    Hide();
  ClickSound();
}

void DataTransferPopup::OnCLickCancel() {
  Hide();
  ClickSound();
  AnalyticsManager::Log("ClickDataTransferCancel");
}

// Closes the whole dialog instead of going back to the choice panel, and unlike the other Cancel
// logs no analytics event.
void DataTransferPopup::OnCLickRestoreCancel() {
  Hide();
  ClickSound();
}

DataTransferPopup* DataTransferPopup::Create(GameObject* canvas) {
  GameObject* root = GameObject::CreateUI("DataTransferPopup", canvas);
  root->rectTransform()->Stretch();
  auto* group = root->AddComponent<CanvasGroup>();
  // The backdrop keeps presses off the tank while the dialog is up.
  DialogStyle::AddBackdrop(root);

  const Color cancelColor = Color::FromHex(0x5a6b70);
  // Sizes a button's label and returns it, so the popup can keep it and set its text at each
  // opening.
  auto caption = [](Button* b) {
    Text* t = b->GetComponentInChildren<Text>();
    t->fontSize = 52;
    return t;
  };

  // The choice panel.
  Image* choice = DialogStyle::AddPanel("window", root, {822, 1000});
  Text* description = UiFactory::CreateText("descriptionText", choice->gameObject(), "", 46, {760, 300});
  description->rectTransform()->anchoredPosition = {0, 300};
  description->color = Color::White();
  description->bestFit = true;
  Button* backup = UiFactory::CreateButton("backup", choice->gameObject(), "", {620, 157});
  backup->rectTransform()->anchoredPosition = {0, 40};
  Button* restore = UiFactory::CreateButton("restore", choice->gameObject(), "", {620, 157});
  restore->rectTransform()->anchoredPosition = {0, -160};
  Button* cancel = UiFactory::CreateButton("cancel", choice->gameObject(), "", {400, 140}, cancelColor);
  cancel->rectTransform()->anchoredPosition = {0, -370};

  // The code entry panel.
  Image* entry = DialogStyle::AddPanel("inputWindow", root, {822, 760});
  Text* prompt = UiFactory::CreateText("inputDescriptionText", entry->gameObject(), "", 50, {740, 160});
  prompt->rectTransform()->anchoredPosition = {0, 230};
  prompt->color = Color::White();
  prompt->bestFit = true;
  InputField* field = UiFactory::CreateInputField("inputField", entry->gameObject(), "", {700, 130});
  // The typed code in the code face, where 0/O and 1/l cannot be taken for one another.
  if (GameObject* typed = field->gameObject()->FindChild("Text")) typed->GetComponent<Text>()->code = true;
  field->rectTransform()->anchoredPosition = {0, 40};
  // 64 is also the longest code IsPlausibleTransferCode accepts.
  field->characterLimit = 64;
  Button* ok = UiFactory::CreateButton("ok", entry->gameObject(), "", {296, 157});
  // The two buttons are 296 wide with centres 340 apart, which leaves 44 between them.
  ok->rectTransform()->anchoredPosition = {-170, -220};
  Button* entryCancel = UiFactory::CreateButton("cancel", entry->gameObject(), "", {296, 157}, cancelColor);
  entryCancel->rectTransform()->anchoredPosition = {170, -220};

  // The busy overlay: a dark screen that swallows every press until the result shows.
  Image* overlay = UiFactory::CreatePanel("DataTransferBlack", canvas, {0, 0}, DialogStyle::kBackdrop);
  // The overlay hangs under the canvas, not under root: ShowLoading deactivates root, and a child
  // of it would vanish too.
  overlay->rectTransform()->Stretch();
  Text* busy =
      UiFactory::CreateText("Text", overlay->gameObject(), LanguageHelper::GetText(TextType::Loading), 56, {800, 120});
  busy->color = Color::White();
  overlay->gameObject()->SetActive(false);

  auto* popup = root->AddComponent<DataTransferPopup>();
  popup->cg = group;
  popup->window = choice->rectTransform();
  popup->inputWindow = entry->rectTransform();
  popup->black = overlay->gameObject();
  popup->inputField = field;
  popup->descriptionText = description;
  popup->backupButtonText = caption(backup);
  popup->restoreButtonText = caption(restore);
  popup->cancelButtonText = caption(cancel);
  popup->inputDescriptionText = prompt;
  popup->enterHereText = field->gameObject()->FindChild("Placeholder")->GetComponent<Text>();
  popup->inputOKText = caption(ok);
  popup->inputCancelText = caption(entryCancel);
  Ref<DataTransferPopup> self(popup);
  // Wraps a handler for a button; a press after the popup is gone finds the Ref empty and does
  // nothing.
  auto on = [self](void (DataTransferPopup::*handler)()) {
    return [self, handler] {
      if (self) (self.Get()->*handler)();
    };
  };
  backup->AddListener(on(&DataTransferPopup::OnCLickBackup));
  restore->AddListener(on(&DataTransferPopup::OnCLickRestore));
  cancel->AddListener(on(&DataTransferPopup::OnCLickCancel));
  ok->AddListener(on(&DataTransferPopup::OnCLickExecuteRestore));
  entryCancel->AddListener(on(&DataTransferPopup::OnCLickRestoreCancel));

  root->SetActive(false);
  // The last sibling is drawn on top, so messages appear over the dialog and the overlay. This
  // takes effect only if the popup window exists before Create runs.
  if (PopupWindow::instance()) PopupWindow::instance()->gameObject()->SetAsLastSibling();
  return popup;
}
