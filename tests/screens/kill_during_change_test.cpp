// A process killed at any write of a purchase or a sale: the next start finds the whole change or none of it,
// never the gold without the item (or the fish) nor the item without the gold.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <tuple>

#include "platform/storage/save_file.h"
#include "screens/panel_fixture.h"
#include "state/fish_record.h"
#include "support/temp_dir.h"

namespace {

// What the next start reads of the values a purchase or a sale changes.
struct OnDisk {
  int gold, fish, substrateMax, substrate, plantMax, plant;
  auto tie() const { return std::tie(gold, fish, substrateMax, substrate, plantMax, plant); }
  bool operator==(const OnDisk& o) const { return tie() == o.tie(); }
};

std::ostream& operator<<(std::ostream& s, const OnDisk& d) {
  return s << "gold " << d.gold << ", fish " << d.fish << ", substrate " << d.substrate << "/" << d.substrateMax
           << ", plant " << d.plant << "/" << d.plantMax;
}

class KillDuringChangeTest : public PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    DataManager::language = "en";
    DataManager::tutorial_status = P3_END;
    SetGold(100000);
    for (int kind : {3, 15}) {
      DataManager::AddPlayerFish(kind, DateTime::Now(), 1);
      DataManager::SavePlayerFishList();
    }
    base = ReadFile(SavePath());
  }
  std::string SavePath() const { return app.dataDir() + "/" + DataManager::SAVE_FILE_NAME; }
  OnDisk Read() const {
    SaveFile f(SavePath());
    return {f.LoadInt("UserGold", -1),     static_cast<int>(LoadFishRecords(f, "player_fish_list").size()),
            f.LoadInt("SubstrateMax", 0), f.LoadInt("substrate", 0),
            f.LoadInt("PlantMax", 0),     f.LoadInt("plant", 0)};
  }
  // Puts the save back as it was before the action, as the game reads it at a start.
  void Restore() {
    WriteFile(SavePath(), base);
    DataManager::Open(app.dataDir());
  }

  // Opens the confirmation, then presses its OK in a child process that is killed with SIGKILL before its
  // killAt-th file rename (0: not killed). Returns whether the child was killed. The parent's game stays as
  // it was and closes the confirmation.
  bool ConfirmInChild(bool inShop, const std::string& row, int killAt) {
    if (inShop) {
      OpenShop();
    } else {
      OpenOptions();
    }
    Click(row);
    app.RunSeconds(0.35);  // the confirmation has popped in
    const pid_t child = fork();
    if (child == 0) {
      if (killAt > 0) setenv("PONDREL_CRASH_AT_RENAME", std::to_string(killAt).c_str(), 1);
      Click("PopupWindow/window/btnOK");
      _exit(0);
    }
    int status = 0;
    // The child has only this thread: should it wait on a lock another thread held at the fork, end it.
    for (int i = 0; i < 1000 && waitpid(child, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waitpid(child, &status, WNOHANG) == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    Back();
    shop->Close();
    options->Close();
    app.RunSeconds(0.5);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && killAt > 0;
  }

  std::string base;
};

TEST_F(KillDuringChangeTest, AKillAtAnyWriteOfAPurchaseOrASaleLeavesAllOfItOrNone) {
  struct Action {
    const char* name;
    bool inShop;  // else in the settings screen
    std::string row;
    OnDisk after;  // the whole change on disk
  };
  const OnDisk before{100000, 2, 0, 0, 0, 0};
  const Action actions[] = {
      // Kind 5 costs its base price and 500 for each fish owned.
      {"a fish", true, std::string(kShopList) + "Button5",
       {100000 - DataManager::BASE_PRICE_LIST[5] - 1000, 3, 0, 0, 0, 0}},
      {"a substrate", true, std::string(kShopList) + "ButtonFloor",
       {100000 - DataManager::SUBSTRATE_PRICE_LIST[0], 2, 1, 1, 0, 0}},
      {"a plant", true, std::string(kShopList) + "ButtonPlant",
       {100000 - DataManager::PLANT_PRICE_LIST[0], 2, 0, 0, 1, 1}},
      {"a sale", false, std::string(kOptionsList) + "fishRow0/Button",
       {100000 + DataManager::GetSellPrice(3), 1, 0, 0, 0, 0}},
  };
  for (const Action& a : actions) {
    Restore();
    ASSERT_EQ(Read(), before);
    EXPECT_FALSE(ConfirmInChild(a.inShop, a.row, 0));
    EXPECT_EQ(Read(), a.after) << a.name << ", not killed";
    for (int killAt = 1; killAt <= 4; ++killAt) {
      SCOPED_TRACE(std::string(a.name) + ", killed at rename " + std::to_string(killAt));
      Restore();
      const bool killed = ConfirmInChild(a.inShop, a.row, killAt);
      const OnDisk found = Read();
      EXPECT_TRUE(found == before || found == a.after) << found;
      if (killAt == 1) {
        EXPECT_TRUE(killed);
        EXPECT_EQ(found, before);
      }
      // Every change is a single rewrite: past the first rename the change is whole.
      if (killAt > 1) {
        EXPECT_EQ(found, a.after);
      }
    }
  }
}

}  // namespace
