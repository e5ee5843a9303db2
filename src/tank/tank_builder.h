#pragma once
// TankBuilder: the tank's objects as the scene lays them out - the main camera looking along +z from 6.74
// in front of the tank, the background wall, the floor with its substrate layer, and the Main component
// holding the packaged background and substrate pictures and the ornament and plant templates.
//
//   Tank               Main
//     Background       the back wall (Main::bgMaterial)
//     floor            placed by UIManager::UpdateFloorPosition; ornaments and plants stand on it
//       substrate      Main::substrateObject
#include <memory>
#include <string>

class GameObject;
class Main;
class Model;
struct Template;

class TankBuilder {
 public:
  static constexpr float kCameraDistance = 6.74f;

  // Builds "Main Camera" and "Tank" at the root; returns the tank's Main. Pictures and models come from
  // Application::resourcesPath(); a missing file is logged and leaves a plain stand-in.
  static Main* Build();
  // A template that places a copy of the packaged model `file` ("models/deco1.glb") on the floor.
  static Template ModelTemplate(const std::string& name, const std::string& file, float x, float z, float yaw,
                                float scale);
  // Loaded once per run and shared.
  static std::shared_ptr<Model> LoadModel(const std::string& file);
};
