#pragma once
// Main: the scene controller. At start it sets the frame pacing and the sleep setting, shows the stored
// background and starts analytics; it dresses the tank from the stored choices (background and water tint,
// substrate, one ornament, one plant) whenever a screen changes one, and answers a save-file error with a
// quit-only message.
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"

enum class LogType;
class Material;
class Texture;

class Main : public Component {
 public:
  // Background pictures and water tints (fog colours), indexed by bg_type.
  std::vector<std::shared_ptr<Texture>> bgTextures;
  std::vector<Color> bgColors = DefaultBgColors();
  std::shared_ptr<Material> bgMaterial;
  // The substrate layer; ornaments and plants become children of its parent.
  Ref<GameObject> substrateObject;
  std::vector<std::shared_ptr<Texture>> substrateTextures;  // indexed by substrate (0: none)
  std::vector<Template> decoTemplates;                      // indexed by deco; entry 0 is never used
  Ref<GameObject> deco;
  std::vector<Template> plantTemplates;  // indexed by plant; entry 0 is never used
  Ref<GameObject> plant;

  static std::vector<Color> DefaultBgColors();

  void UpdateBG();
  void UpdateSubstrate();
  void UpdateDeco();
  void UpdatePlant();
  void LogCallback(const std::string& condition, const std::string& stackTrace, LogType type,
                   const std::exception* exception);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void ApplyBG(int bg);
  // Replaces `slot` with a copy of templates[index] (none for 0).
  void Replace(Ref<GameObject>& slot, const std::vector<Template>& templates, int index, const char* what);

  int logListener_ = 0;
};
