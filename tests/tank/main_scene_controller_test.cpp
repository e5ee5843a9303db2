/*
 * Runs the Main component of the tank inside the screen fixture and checks how it shows the stored
 * choices and how it reacts to save errors. BuildMore puts a small tank together, then a test
 * writes a DataManager value, calls the matching update method and looks at the materials, the
 * floor's position or its children. The tests step the app before they read the children, so that
 * finished replacements are what they see. The popup tests log an exception, or make the save file
 * fail, and read the window that opens.
 */
#include "tank/main_scene_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/analytics/local_analytics.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/render/material.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/storage/save_file.h"
#include "screens/screen_fixture.h"
#include "services/analytics_manager.h"
#include "state/catalogue.h"
#include "state/data_manager.h"
#include "tank/util.h"
#include "text/language_helper.h"

namespace {
// A tank with one-pixel pictures and templates that make named empty objects.
class MainTest : public ScreenFixture {
 protected:
  void BuildMore() override {
    GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
    GameObject* tank = GameObject::Create("Tank");
    main = tank->AddComponent<Main>();
    main->bgMaterial = std::make_shared<Material>(ShaderKind::Unlit);
    for (int i = 0; i < catalogue::BACKGROUND_NUM; ++i) main->bgTextures.push_back(std::make_shared<Texture>(1, 1));
    floor = GameObject::Create("floor", tank);
    GameObject* layer = GameObject::Create("substrate", floor);
    layer->AddComponent<MeshRenderer>()->sharedMaterial = std::make_shared<Material>();
    main->substrateObject = layer;
    // Substrates, ornaments and plants get one entry more than their count, because 0 stands for
    // none and still takes a place. That keeps the stored number equal to the index: choice 3
    // finds "deco3". Backgrounds have no such entry and start at 0.
    for (int i = 0; i <= catalogue::SUBSTRATE_NUM; ++i)
      main->substrateTextures.push_back(std::make_shared<Texture>(1, 1));
    for (int i = 0; i <= catalogue::DECO_NUM; ++i)
      main->decoTemplates.push_back({"deco" + std::to_string(i), [](GameObject&) {}});
    for (int i = 0; i <= catalogue::PLANT_NUM; ++i)
      main->plantTemplates.push_back({"plant" + std::to_string(i), [](GameObject&) {}});
    manager->main = main;
    manager->floor = floor;
  }
  std::shared_ptr<Texture> SubstrateTexture() const {
    return main->substrateObject->GetComponent<MeshRenderer>()->sharedMaterial->mainTexture();
  }
  // The names come in child order, so comparing the whole vector also checks the order and that
  // nothing is left over.
  std::vector<std::string> FloorChildren() const {
    std::vector<std::string> names;
    for (int i = 0; i < floor->childCount(); ++i) names.push_back(floor->GetChild(i)->name());
    return names;
  }
  // Logs a typed exception. The type counts, since the same name and file passed as plain text
  // open no popup.
  void SaveException() {
    Debug::LogException(SaveFileError("/data/PondrelData.svk: cannot write the save file", false));
  }
  // Waits for the analytics work to finish, then runs a frame so that AnalyticsManager can take up
  // the result. A failed ASSERT here leaves only this helper, not the calling test.
  void AnalyticsReady() {
    LocalAnalytics::Get().WaitIdle();
    app.Step();
    ASSERT_TRUE(AnalyticsManager::available);
  }
  // Waits until pending events are written before reading the file, which holds one event per
  // line. Only Exception events are kept, and a missing file gives an empty list.
  std::vector<std::string> AnalyticsEvents() {
    LocalAnalytics::Get().WaitIdle();
    std::vector<std::string> names;
    std::ifstream f(app.dataDir() + "/analytics.jsonl");
    for (std::string line; std::getline(f, line);)
      if (line.find("\"name\":\"Exception\"") != std::string::npos) names.push_back(line);
    return names;
  }
  std::string PopupText() const { return Element("window/Text")->GetComponent<Text>()->text; }

  Main* main = nullptr;
  GameObject* floor = nullptr;
};
}  // namespace

TEST_F(MainTest, StartSetsPacingAndShowsTheStoredBackground) {
  EXPECT_EQ(Application::targetFrameRate(), 30);
  EXPECT_EQ(Application::vSyncCount(), 0);
  EXPECT_EQ(main->bgMaterial->mainTexture(), main->bgTextures[0]);
  DataManager::bg_type = 6;
  main->UpdateBG();
  EXPECT_EQ(main->bgMaterial->mainTexture(), main->bgTextures[6]);
  EXPECT_NEAR(RenderSettings::fogColor.r, 50 / 255.f, 1e-6);
  EXPECT_NEAR(RenderSettings::fogColor.g, 30 / 255.f, 1e-6);
  EXPECT_NEAR(RenderSettings::fogColor.b, 10 / 255.f, 1e-6);
}

TEST_F(MainTest, SubstrateShowsOrHidesTheLayerAndMovesTheFloor) {
  // Portrait: floorY = -1.3 × (height / width) / 1.7777 + 0.55, in render pixels (640 × 1138 for the
  // 540 × 960 window).
  const float floorY =
      -1.3f * (static_cast<float>(Screen::height()) / static_cast<float>(Screen::width())) / 1.7777f + 0.55f;
  // With 640 × 1138 pixels the ratio is 1.7781, so floorY is about -0.750, and a bare floor lies
  // 0.64 lower at about -1.390.
  EXPECT_NEAR(UIManager::floorY, floorY, 1e-5);
  struct Case {
    int substrate;
    bool shown;
    float y;
  };
  // Going from shown to hidden and back proves that the layer returns and that the 0.64 is not
  // added up from call to call.
  for (const Case c : {Case{2, true, floorY}, Case{0, false, floorY - 0.64f}, Case{4, true, floorY}}) {
    SCOPED_TRACE(c.substrate);
    DataManager::substrate = c.substrate;
    main->UpdateSubstrate();
    EXPECT_EQ(main->substrateObject->activeSelf(), c.shown);
    EXPECT_EQ(SubstrateTexture(), main->substrateTextures[c.substrate]);  // also for 0
    EXPECT_NEAR(floor->transform().position().y, c.y, 1e-5);
    EXPECT_NEAR(floor->transform().position().z, 1.75f, 1e-6);
  }
}

TEST_F(MainTest, OneOrnamentAndOnePlantStandOnTheFloor) {
  DataManager::deco = 3;
  DataManager::plant = 1;
  main->UpdateDeco();
  main->UpdatePlant();
  app.Step();
  EXPECT_EQ(FloorChildren(), (std::vector<std::string>{"substrate", "deco3", "plant1"}));
  DataManager::deco = 2;
  main->UpdateDeco();
  app.Step();
  // The new ornament is appended as the last child, while the plant is left standing and so moves
  // ahead of it.
  EXPECT_EQ(FloorChildren(), (std::vector<std::string>{"substrate", "plant1", "deco2"}));
  DataManager::deco = 0;
  DataManager::plant = 0;
  main->UpdateDeco();
  main->UpdatePlant();
  app.Step();
  EXPECT_EQ(FloorChildren(), std::vector<std::string>{"substrate"});
  EXPECT_FALSE(main->deco);
  EXPECT_FALSE(main->plant);
}

TEST_F(MainTest, AStoredIndexOutsideTheTablesIsLoggedAndIgnored) {
  DataManager::deco = 9;
  DataManager::bg_type = 12;
  main->UpdateDeco();
  main->UpdateBG();
  app.Step();
  EXPECT_TRUE(app.Logged("Main: stored deco 9 has no entry"));
  EXPECT_TRUE(app.Logged("Main: stored bg_type 12 has no entry"));
  EXPECT_EQ(FloorChildren(), std::vector<std::string>{"substrate"});
}

TEST_F(MainTest, SaveExceptionsShowOneQuitOnlyMessage) {
  AnalyticsReady();
  SaveException();
  // A second failure while the message is open must add neither a popup nor an analytics event;
  // the count of 1 below checks the latter.
  SaveException();
  ASSERT_TRUE(PopupWindow::isActive());
  EXPECT_EQ(PopupText(), LanguageHelper::GetText(TextType::MessageSaveError));
  EXPECT_EQ(Element("window/btnOK/Text")->GetComponent<Text>()->text, LanguageHelper::GetText(TextType::BtnQuit));
  EXPECT_FALSE(Shown("window/btnCancel"));
  EXPECT_FALSE(Shown("window/btnReward"));
  EXPECT_EQ(Element("window")->rectTransform()->sizeDelta.y, PopupWindow::DEFAULT_HEIGHT);
  const auto events = AnalyticsEvents();
  // Fatal on a mismatch, because events[0] is read next.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].find("PondrelData.svk: cannot write"), std::string::npos) << events[0];
  // The back key, like the button, ends the app.
  Back();
  EXPECT_TRUE(Application::quitRequested());
}

TEST_F(MainTest, ExceptionsOtherwiseLeaveThePopupAlone) {
  // Not the save file's error, or not an exception: nothing, whatever the text says.
  Debug::LogException("std::out_of_range", "vector index 9");
  // The text names a save file, but the type is a plain runtime_error. The next call has it the
  // other way round: the right type name, given only as a string.
  Debug::LogException(std::runtime_error("/data/PondrelData.svk.before-restore: cannot read the backup"));
  Debug::LogException("SaveFileError", "/data/PondrelData.svk: named, but only as text");
  Debug::LogError("PondrelData.svk mentioned in an error line");
  app.Step();
  EXPECT_FALSE(PopupWindow::isActive());
  // While the quit confirmation is open a save exception is only logged.
  AnalyticsReady();
  // Back opens the quit confirmation, which then holds the popup. The save error must not replace
  // its text, and no analytics event is written.
  Back();
  ASSERT_TRUE(PopupWindow::isActive());
  SaveException();
  EXPECT_EQ(PopupText(), LanguageHelper::GetText(TextType::MessageConfirmQuit));
  EXPECT_TRUE(app.Logged("PondrelData.svk: cannot write the save file"));
  EXPECT_TRUE(AnalyticsEvents().empty());
}

TEST_F(MainTest, AFailingSaveFileReachesTheMessage) {
  // The save file's place taken by a folder: the next write fails inside a frame and is logged by the engine.
  std::filesystem::create_directories(app.dataDir() + "/PondrelData.svk/x");
  // Setting the value from Update puts the failing write inside a running frame, where the engine
  // logs the exception that the popup reacts to.
  struct Writer : Component {
    void Update() override { DataManager::UserGold = 1234; }
  };
  GameObject::Create("writer")->AddComponent<Writer>();
  app.Step(2);
  ASSERT_TRUE(PopupWindow::isActive());
  EXPECT_EQ(PopupText(), LanguageHelper::GetText(TextType::MessageSaveError));
}

TEST_F(MainTest, LoadImageFromResourcesSetsThePictureAndOptionallyItsSize) {
  Application::SetResourcesPath(std::string(PONDREL_BINARY_DIR) + "/resources");
  // Checked first so that missing resources are reported as such and not as a loading failure. The
  // loader takes the path without ".png".
  ASSERT_TRUE(std::filesystem::exists(Application::resourcesPath() + "/thumbs/thumb3.png"));
  Image* image = UiFactory::CreatePanel("img", canvas, {10, 10}, Color::White());
  Util::LoadImageFromResources(image, "thumbs/thumb3", false);
  ASSERT_NE(image->sprite, nullptr);
  EXPECT_EQ(image->rectTransform()->sizeDelta, Vector2(10, 10));
  // With true the rectangle takes the picture's own 256 × 256; with false above it kept the
  // panel's 10 × 10.
  Util::LoadImageFromResources(image, "thumbs/thumb3", true);
  EXPECT_EQ(image->rectTransform()->sizeDelta, Vector2(256, 256));
  // A picture that cannot be found clears the sprite, so the earlier one does not stay on show.
  Util::LoadImageFromResources(image, "thumbs/none", true);
  EXPECT_EQ(image->sprite, nullptr);
}

namespace {
// The save file's place is taken by a folder before the scene starts: every read fails.
class UnreadableSaveTest : public MainTest {
 protected:
  // The folder has to be there before the scene starts reading. The base version must still run,
  // or main and floor stay null.
  void BuildMore() override {
    std::filesystem::create_directories(app.dataDir() + "/PondrelData.svk/x");
    MainTest::BuildMore();
  }
};
}  // namespace

TEST_F(UnreadableSaveTest, TheMessageComesUpInTheDeviceLanguageOverTheFirstBackground) {
  // The test logs nothing itself: the popup comes from the failed read at start-up.
  ASSERT_TRUE(PopupWindow::isActive());
  // Spelled out instead of asked from LanguageHelper, so a wrong choice of language would show up
  // here.
  EXPECT_EQ(PopupText(), "Fatal Error.\nUnable to save data.");
  EXPECT_EQ(Element("window/btnOK/Text")->GetComponent<Text>()->text, "Quit");
  EXPECT_EQ(main->bgMaterial->mainTexture(), main->bgTextures[0]);
  Click("PopupWindow/window/btnOK");
  EXPECT_TRUE(Application::quitRequested());
}
