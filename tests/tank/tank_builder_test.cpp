#include "tank/tank_builder.h"

#include <gtest/gtest.h>

#include "platform/engine/application.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "screens/ui_manager.h"
#include "state/data_manager.h"
#include "support/test_app.h"
#include "tank/main_scene_controller.h"

// The packaged tank dressed from stored choices, as the game's start-up does it.
TEST(TankBuilder, TheStoredChoicesStandInTheTankAfterStartUp) {
  TestApp app;
  app.device().SetWindowSize(540, 960);
  Application::SetResourcesPath(std::string(PONDREL_BINARY_DIR) + "/resources");
  DataManager::bg_type = 2;
  DataManager::substrate = 3;
  DataManager::deco = 4;
  DataManager::plant = 2;
  Main* main = nullptr;
  app.scene().Build([&] {
    main = TankBuilder::Build();
    auto* ui = GameObject::Create("UIManager")->AddComponent<UIManager>();
    ui->main = main;
    ui->floor = main->substrateObject->parent();
  });
  app.Step(6);  // start-up, then the tank is rebuilt two frames later

  EXPECT_FALSE(app.Logged("Tank: cannot load"));
  ASSERT_EQ(main->bgTextures.size(), 8u);
  EXPECT_EQ(main->bgMaterial->mainTexture(), main->bgTextures[2]);
  EXPECT_EQ(main->bgTextures[2]->width(), 512);
  GameObject* layer = main->substrateObject.Get();
  EXPECT_TRUE(layer->activeSelf());
  EXPECT_EQ(layer->GetComponent<MeshRenderer>()->sharedMaterial->mainTexture(), main->substrateTextures[3]);
  ASSERT_TRUE(main->deco);
  ASSERT_TRUE(main->plant);
  EXPECT_EQ(main->deco->parent(), layer->parent());
  EXPECT_NE(main->deco->FindChild("deco4"), nullptr);  // the model's root node
  EXPECT_NE(main->plant->FindChild("plant2"), nullptr);
  // Both stand on the floor surface, which sits at floorY with a substrate laid.
  EXPECT_NEAR(main->deco->transform().position().y, UIManager::floorY, 1e-5);
  EXPECT_NEAR(main->plant->transform().position().y, UIManager::floorY, 1e-5);
  Camera* cam = Camera::instance();
  ASSERT_NE(cam, nullptr);
  EXPECT_NEAR(cam->fieldOfView, 11.25f / cam->aspect(), 1e-4);
}
