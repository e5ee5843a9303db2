#pragma once
// A headless tank as the game builds it (camera, floor, boundary volume, flock manager with the packaged
// fish bodies) on a device clock that stands still, with helpers to put fish in and drop pellets.
#include <gtest/gtest.h>

#include <memory>

#include "core/wall_clock.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/random.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "state/data_manager.h"
#include "state/fish_data.h"
#include "support/test_app.h"
#include "tank/boid.h"
#include "tank/boid_target.h"
#include "tank/boids_manager.h"
#include "tank/main_scene_controller.h"
#include "tank/tank_builder.h"

class TankTest : public ::testing::Test {
 protected:
  TankTest() {
    WallClock::SetSource([] { return DateTime(2026, 6, 10, 12, 0).Ticks(); });
    app.device().SetWindowSize(540, 960);
    Random::InitState(7);
    app.scene().Build([&] { main = TankBuilder::Build(); });
    main->SetEnabled(false);  // the dressing is not under test
    boids = BoidsManager::instance();
  }

  GameObject* AddFish(int kind, float scale = 1) {
    records.push_back(std::make_shared<FishData>(kind, DateTime::Now(), scale));
    return boids->CreateFish(*records.back());
  }
  // A fish at `at` looking along `heading`, inside the tank's boundary volume after one frame.
  Boid* PlaceFish(Vector3 at, Vector3 heading, float scale = 1) {
    GameObject* fish = AddFish(0, scale);
    fish->transform().SetPosition(at);
    fish->transform().SetRotation(glm::quatLookAtLH(glm::normalize(heading), Vector3(0, 1, 0)));
    return fish->GetComponent<Boid>();
  }
  // A pellet at `at`, falling as the main screen's would; with `noticed` its trigger is on at once.
  GameObject* DropFood(Vector3 at, bool noticed = false, const std::string& name = "Food") {
    Template t = TankBuilder::FoodTemplate();
    t.name = name;
    GameObject* pellet = app.scene().Instantiate(t);
    pellet->transform().SetPosition(at);
    if (noticed) pellet->GetComponent<BoidTarget>()->Activate();
    return pellet;
  }
  // What satiety_rate reads after `v` is written (the care rules round the derived percentage up), leaving
  // the stored feeding date as it was.
  static int SatietyAfterWriting(int v) {
    const DateTime kept = DataManager::feed_date;
    DataManager::satiety_rate = v;
    const int read = DataManager::satiety_rate;
    DataManager::feed_date = kept;
    return read;
  }
  static Boid* BoidOf(GameObject* fish) { return fish ? fish->GetComponent<Boid>() : nullptr; }
  static float Now() { return static_cast<float>(Time::realtimeSinceStartup()); }

  TestApp app;
  Main* main = nullptr;
  BoidsManager* boids = nullptr;
  std::vector<std::shared_ptr<FishData>> records;
};
