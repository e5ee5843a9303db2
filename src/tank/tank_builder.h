#pragma once
// TankBuilder: the tank's objects as the scene lays them out - the main camera looking along +z from 6.74
// in front of the middle of the swimming volume (depth 1), where a tap drops its pellet,// in front of the tank, the
// background wall, the floor with its substrate layer, and the Main component holding the packaged background and
// substrate pictures and the ornament and plant templates.
//
//   Tank               Main
//     Background       the back wall (Main::bgMaterial)
//     floor            placed by UIManager::UpdateFloorPosition; ornaments and plants stand on it; its
//                      solid box (top at the surface) is the "floor" fish touch
//       substrate      Main::substrateObject
//     LevelBound       the main boundary volume, a unit box the main screen scales to the view
//     FishContainer    parent of every fish body
//   BoidsManager       the flock manager with the five body templates
#include <map>
#include <memory>
#include <string>

#include "core/static_reset.h"

class GameObject;
class Main;
class Material;
class Mesh;
class Model;
struct Template;

class TankBuilder {
 public:
  static constexpr float kCameraDistance = 6.74f;
  // The depth of the swimming volume's middle: the main screen drops pellets kCameraDistance in front of
  // the camera, and fish keep behind depth 0.6.
  static constexpr float kSwimDepth = 1.0f;

  // Builds "Main Camera" and "Tank" at the root; returns the tank's Main. Pictures and models come from
  // Application::resourcesPath(); a missing file is logged and leaves a plain stand-in.
  static Main* Build();
  // The full path of background `bg`'s packaged picture; empty when there is no such background.
  static std::string BackgroundPicture(int bg);
  // A template that places a copy of the packaged model `file` ("models/deco1.glb") on the floor.
  static Template ModelTemplate(const std::string& name, const std::string& file, float x, float z, float yaw,
                                float scale);
  // A food pellet: its object is named "Food" (so fish take it for food); it sinks and sways by itself and
  // its trigger switches on after a moment. Instantiate it at the drop point.
  static Template FoodTemplate();
  // The flock manager, the fish container and the tank's boundary volume under `tank`; the floor's solid box.
  static void BuildFlock(GameObject* tank, GameObject* floor);
  // Loaded once per run and shared (a missing file too, logged once).
  static std::shared_ptr<Model> LoadModel(const std::string& file);
  static void Reset() {
    models_.clear();
    pelletMesh_.reset();
    pelletLook_.reset();
    pelletRim_.reset();
  }
  static inline const StaticReset staticReset_{Layer::Tank, &Reset};

 private:
  static inline std::map<std::string, std::shared_ptr<Model>> models_;
  static inline std::shared_ptr<Mesh> pelletMesh_;  // shared by every pellet
  static inline std::shared_ptr<Material> pelletLook_;
  static inline std::shared_ptr<Material> pelletRim_;
};
