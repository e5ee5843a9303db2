#include "tank/main_scene_controller.h"

#include <cerrno>
#include <exception>
#include <iterator>

#include "platform/device/device.h"
#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/screen.h"
#include "platform/render/material.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/storage/save_file.h"
#include "services/analytics_manager.h"
#include "state/catalogue.h"
#include "state/data_manager.h"
#include "tank/tank_hooks.h"
#include "text/language_helper.h"

namespace {
// A stored index outside a table comes from a damaged or foreign save file: say so and leave the tank as it is.
template <class T>
bool InTable(const std::vector<T>& table, int index, const char* what) {
  if (index >= 0 && static_cast<size_t>(index) < table.size()) return true;
  Debug::LogError(std::string("Main: stored ") + what + " " + std::to_string(index) + " has no entry (0-" +
                  std::to_string(static_cast<int>(table.size()) - 1) + "); ignored");
  return false;
}

// The texts look up the chosen language in the save file, which may be the very thing that cannot be read;
// then the device's language picks between the two built-in texts, so the message is never lost.
std::string SaveErrorText(TextType type) {
  try {
    return LanguageHelper::GetText(type);
  } catch (const std::exception&) {
    return LanguageHelper::GetText(type, LanguageHelper::GetLanguageCode());
  }
}

// What happened, for the player: a full disk and a folder that cannot be written to have words of their own.
std::string SaveErrorMessage(int errnum) {
  std::string text = SaveErrorText(TextType::MessageSaveError);
  if (errnum == ENOSPC || errnum == EDQUOT) text += "\n\n" + SaveErrorText(TextType::SaveErrorDiskFull);
  if (errnum == EROFS || errnum == EACCES || errnum == EPERM)
    text += "\n\n" + SaveErrorText(TextType::SaveErrorReadOnly);
  return text;
}
}  // namespace

std::vector<Color> Main::DefaultBgColors() {
  const int rgb[][3] = {{20, 20, 70}, {70, 60, 20}, {20, 70, 26}, {70, 26, 20},
                        {70, 70, 70}, {10, 10, 50}, {50, 30, 10}, {25, 20, 50}};
  static_assert(std::size(rgb) == catalogue::BACKGROUND_NUM, "one water tint per background");
  std::vector<Color> colors;
  for (const auto& c : rgb) colors.emplace_back(c[0] / 255.f, c[1] / 255.f, c[2] / 255.f, 1.f);
  return colors;
}

void Main::Start() {
  Application::SetVSyncCount(0);
  Application::SetTargetFrameRate(30);
  // A save file that cannot be read fails the first reads here, before the log is watched: keep the
  // failure, finish starting, then report it so the player still gets the message.
  std::exception_ptr failure;
  try {
    if (DataManager::NeverSleep) {
      Screen::SetSleepTimeout(Screen::NeverSleep);
      Device::Get().ApplySleepTimeout(Screen::NeverSleep);
    }
    UpdateBG();
    // Read the chosen language now, while the file can still be read, so a later save error is told in it.
    (void)DataManager::language.Get();
  } catch (const std::exception&) {
    failure = std::current_exception();
    ApplyBG(0);
  }
  if (AnalyticsManager* analytics = AnalyticsManager::instance()) analytics->Initialize();
  logListener_ =
      Debug::AddListener([self = Ref<Main>(this)](const std::string& condition, const std::string& stackTrace,
                                                  LogType type, const std::exception* exception) {
        if (Main* m = self.Get()) m->LogCallback(condition, stackTrace, type, exception);
      });
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      Debug::LogException(e);
    }
  }
}

void Main::OnDestroy() {
  if (logListener_) Debug::RemoveListener(logListener_);
  logListener_ = 0;
}

void Main::UpdateBG() {
  ApplyBG(DataManager::bg_type);
}

void Main::ApplyBG(int bg) {
  Debug::Log("Main: bg_type " + std::to_string(bg));
  if (bgMaterial && InTable(bgTextures, bg, "bg_type")) bgMaterial->SetMainTexture(bgTextures[bg]);
  if (InTable(bgColors, bg, "bg_type")) RenderSettings::fogColor = bgColors[bg];
}

void Main::UpdateSubstrate() {
  const int substrate = DataManager::substrate;
  Debug::Log("Main: substrate " + std::to_string(substrate));
  if (GameObject* layer = substrateObject.Get()) {
    layer->SetActive(substrate > 0);
    auto* renderer = layer->GetComponent<MeshRenderer>();
    if (renderer && renderer->sharedMaterial && InTable(substrateTextures, substrate, "substrate"))
      renderer->sharedMaterial->SetMainTexture(substrateTextures[substrate]);
  }
  if (TankHooks::substrateChanged) TankHooks::substrateChanged();
}

void Main::UpdateDeco() {
  Replace(deco, decoTemplates, DataManager::deco, "deco");
}

void Main::UpdatePlant() {
  Replace(plant, plantTemplates, DataManager::plant, "plant");
}

void Main::Replace(Ref<GameObject>& slot, const std::vector<Template>& templates, int index, const char* what) {
  if (GameObject* old = slot.Get()) GameObject::Destroy(old);
  slot = nullptr;
  Debug::Log(std::string("Main: ") + what + " " + std::to_string(index));
  if (index <= 0 || !InTable(templates, index, what)) return;
  GameObject* parent = substrateObject ? substrateObject->parent() : nullptr;
  slot = Scene::instance()->Instantiate(templates[index], parent);
}

void Main::LogCallback(const std::string& condition, const std::string& /*stackTrace*/, LogType type,
                       const std::exception* exception) {
  const auto* error = dynamic_cast<const SaveFileError*>(exception);
  if (type != LogType::Exception || !error) return;
  if (!TankHooks::showSaveError) return;
  if (!TankHooks::showSaveError(SaveErrorMessage(error->errnum()), SaveErrorText(TextType::BtnQuit))) return;
  AnalyticsManager::Log("Exception", "message", condition);
}
