/*
 * Holds the start of the game while the save file has a problem and turns the player's answer into
 * an action. Create builds the dialog hidden; from then on Update reads DataManager::saveProblem
 * each frame and shows the cannot-read message or the damage dialog, or waits while another window
 * is in front. After a button has changed the state or hidden the dialog, the next Update decides
 * from that what shows. Holding tells the start-up when it may go on.
 */
#include "cloud/save_recovery.h"

#include "cloud/data_transfer_popup.h"
#include "core/settings.h"
#include "platform/engine/application.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"
#include "screens/popup_window.h"
#include "screens/ui_manager.h"
#include "services/sound_manager.h"
#include "state/data_manager.h"
#include "text/composite_format.h"
#include "text/language_helper.h"

namespace {
constexpr float kMessageHeight = PopupWindow::DEFAULT_HEIGHT;

// For example "/data/a.svk" gives "a.svk"; a path without a slash comes back whole.
std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ClickSound() {
  if (SoundManager* sm = SoundManager::instance()) sm->Play(SoundType::CLICK);
}

bool EnterPressed() {
  return Input::inputString().find('\r') != std::string::npos;
}

// The busy overlay counts as open too, because ShowLoading deactivates the dialog's own object
// while a request runs.
bool TransferDialogOpen() {
  DataTransferPopup* d = DataTransferPopup::instance();
  return d && (d->gameObject()->activeSelf() || (d->black && d->black->activeSelf()));
}
}  // namespace

// The second condition keeps the start-up waiting after a new tank was chosen, until the player
// has closed the message that names the kept file.
bool SaveRecovery::Holding() {
  return DataManager::saveProblem() != nullptr || keptMessageOpen_;
}

bool SaveRecovery::BackupServerConfigured() {
  const std::string& url = Settings::Get().cloudBaseUrl;
  // The built-in placeholder names no server.
  return !url.empty() && url.find(".invalid") == std::string::npos;
}

// The windows are asked from front to back: popup, transfer dialog, then this dialog. Each branch
// returns, so one key press acts on one window only.
void SaveRecovery::Update() {
  const DataManager::SaveProblem* problem = DataManager::saveProblem();
  if (!problem || DataManager::saveFileRestored()) {
    if (window && window->gameObject()->activeSelf()) HideDialog();
    // After a restore the popup's Quit ends the game; the back key there means the same.
    if (problem && PopupWindow::isActive() && Input::GetBackKeyDown()) PopupWindow::instance()->OnBackKey();
    return;
  }
  const bool keys = Input::GetBackKeyDown() || EnterPressed();
  if (PopupWindow::isActive()) {
    // The start-up holds the main screen's back key; the popup in front still takes it.
    if (keys) PopupWindow::instance()->OnBackKey();
    return;
  }
  // ShowCannotRead is called again each frame until the popup is active; from then on the branch
  // above returns first.
  if (problem->health == DataManager::SaveHealth::CannotRead) {
    ShowCannotRead();
    return;
  }
  if (TransferDialogOpen()) {
    // While a request runs the dialog object is inactive, so the back key does nothing until the
    // overlay is gone.
    if (Input::GetBackKeyDown() && DataTransferPopup::instance()->gameObject()->activeSelf())
      DataTransferPopup::instance()->Hide();
    return;
  }
  // Also reached when the transfer dialog closes without a restored file, so the player gets the
  // choice back. The return keeps a key pressed in this frame from quitting as the dialog appears.
  if (!window->gameObject()->activeSelf()) {
    ShowDialog();
    return;
  }
  if (keys) OnClickQuit();
}

void SaveRecovery::ShowCannotRead() {
  PopupWindow* popup = PopupWindow::instance();
  if (!popup) return;
  popup->SetText(LanguageHelper::GetText(TextType::MessageSaveError) + "\n\n" +
                 LanguageHelper::GetText(TextType::SaveErrorCannotRead));
  popup->SetButtonText(LanguageHelper::GetText(TextType::BtnQuit), "", "");
  popup->Show({.end_callback = [](CLOSE_TYPE) { Application::Quit(EXIT_CODE); }, .height = kMessageHeight});
}

void SaveRecovery::ShowDialog() {
  descriptionText->text =
      CompositeFormat::Format(LanguageHelper::GetText(TextType::SaveDamaged), std::string(DataManager::SAVE_FILE_NAME));
  newTankText->text = LanguageHelper::GetText(TextType::BtnNewTank);
  restoreText->text = LanguageHelper::GetText(TextType::Restore);
  quitText->text = LanguageHelper::GetText(TextType::BtnQuit);
  if (restoreButton) restoreButton->SetActive(BackupServerConfigured());
  if (backdrop) backdrop->SetActive(true);
  window->gameObject()->SetActive(true);
  cg->alpha = 0;
  fadeTween_.Stop();
  fadeTween_ = Tween::Fade(gameObject(), 1, 0.3f);
}

void SaveRecovery::HideDialog() {
  window->gameObject()->SetActive(false);
  if (backdrop) backdrop->SetActive(false);
}

void SaveRecovery::OnClickNewTank() {
  ClickSound();
  std::string error;
  const auto kept = DataManager::StartNewTank(error);
  // On failure the dialog stays up and writing is not enabled, so the player can try again,
  // restore or quit.
  if (!kept) {
    Debug::LogError("SaveRecovery: the damaged save file cannot be moved aside (" + error + ")");
    UIManager::ShowMessage(LanguageHelper::GetText(TextType::MessageSaveError), 0, kMessageHeight, nullptr);
    return;
  }
  // Writing is enabled only after the damaged file has been moved aside; done earlier, a save
  // could replace it.
  Application::SetDataFolderWritable(true);
  HideDialog();
  // Set before the message is shown, so that the callback's reset comes after it. The other way
  // round, a callback run at once would leave Holding true.
  keptMessageOpen_ = true;
  UIManager::ShowMessage(CompositeFormat::Format(LanguageHelper::GetText(TextType::SaveKeptAs), BaseName(*kept)), 0.3f,
                         kMessageHeight, [](CLOSE_TYPE) { keptMessageOpen_ = false; });
}

// If no transfer dialog exists, or the player cancels it, the next Update shows this dialog again.
void SaveRecovery::OnClickRestore() {
  ClickSound();
  HideDialog();
  if (DataTransferPopup* d = DataTransferPopup::instance()) d->ShowRestore();
}

void SaveRecovery::OnClickQuit() {
  ClickSound();
  Debug::Log("SaveRecovery: quit; the save file stays as it is");
  Application::Quit(EXIT_CODE);
}

SaveRecovery* SaveRecovery::Create(GameObject* canvas) {
  GameObject* root = GameObject::CreateUI("SaveRecovery", canvas);
  root->rectTransform()->Stretch();
  auto* group = root->AddComponent<CanvasGroup>();
  Image* backdrop = UiFactory::CreatePanel("backdrop", root, {0, 0}, Color(0, 0, 0, 0.45f));
  backdrop->rectTransform()->Stretch();
  Image* panel = UiFactory::CreatePanel("window", root, {822, 1100}, Color::FromHex(0x0b3d42, 0.92f), 48);
  Text* description = UiFactory::CreateText("descriptionText", panel->gameObject(), "", 42, {760, 420});
  description->rectTransform()->anchoredPosition = {0, 280};
  description->color = Color::White();
  auto button = [&](const char* name, float y, Color color) {
    Button* b = UiFactory::CreateButton(name, panel->gameObject(), "", {620, 150}, color);
    b->rectTransform()->anchoredPosition = {0, y};
    Text* t = b->GetComponentInChildren<Text>();
    t->fontSize = 50;
    return std::pair{b, t};
  };
  auto [newTank, newTankText] = button("newTank", -30, Color::FromHex(0x2a7f86));
  // Centres 180 apart with a height of 150 leave 30 between this button and the one above.
  auto [restore, restoreText] = button("restore", -210, Color::FromHex(0x2a7f86));
  auto [quit, quitText] = button("quit", -400, Color::FromHex(0x5a6b70));

  auto* r = root->AddComponent<SaveRecovery>();
  r->cg = group;
  r->window = panel->rectTransform();
  r->descriptionText = description;
  r->newTankText = newTankText;
  r->restoreText = restoreText;
  r->quitText = quitText;
  r->restoreButton = restore->gameObject();
  r->backdrop = backdrop->gameObject();
  Ref<SaveRecovery> self(r);
  auto on = [self](void (SaveRecovery::*handler)()) {
    return [self, handler] {
      if (self) (self.Get()->*handler)();
    };
  };
  newTank->AddListener(on(&SaveRecovery::OnClickNewTank));
  restore->AddListener(on(&SaveRecovery::OnClickRestore));
  quit->AddListener(on(&SaveRecovery::OnClickQuit));
  // Hidden by its parts, not its object: an inactive object gets no Update to notice the problem.
  panel->gameObject()->SetActive(false);
  backdrop->gameObject()->SetActive(false);
  // Siblings are drawn in order, so moving the popup window last puts its messages over this
  // dialog.
  if (PopupWindow::instance()) PopupWindow::instance()->gameObject()->SetAsLastSibling();
  return r;
}
