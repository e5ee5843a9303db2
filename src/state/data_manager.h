#pragma once
// DataManager: the game's whole memory between runs, as static named values, plus the care rules derived
// from the stored dates and the catalogue with its prices.
//
//   Stored values    read lazily from PondrelData.svk at the first read, then served from memory; every
//                    write stores the key at once (see stored_value.h for the value objects).
//   Derived values   satiety_rate, cleanliness, day_count: computed from the stored dates and the trusted
//                    TrustedTime::currentDate() on every read.
//   Catalogue        counts and price lists; GetFishPrice and friends.
//
// The save file is <folder>/PondrelData.svk for the folder given to Open(), which the app calls at start. An
// unreadable file throws SaveFileError (the message names the file) out of the read or write that met it;
// the file is kept under a new name first, so nothing the player had is lost.
//
// Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"
#include "core/static_reset.h"
#include "state/catalogue.h"
#include "state/fish_data.h"
#include "state/save_batch.h"
#include "state/stored_value.h"

// The tutorial phase; phases are compared by order.
enum TUTORIL_STATUS : int32_t {
  P0_INTRO_MESSAGE = 0,
  P1_CLEAN_UP = 1,
  P2_FEED = 2,
  P3_END = 3,
};

class DataManager {
 public:
  DataManager() = delete;

  static constexpr const char* SAVE_FILE_NAME = "PondrelData.svk";

  // ---- catalogue -------------------------------------------------------------------------------------
  static constexpr int32_t FISH_TYPE_NUM = catalogue::FISH_TYPE_NUM;
  static constexpr int32_t BACKGROUND_NUM = catalogue::BACKGROUND_NUM;
  static constexpr int32_t BGM_NUM = catalogue::BGM_NUM;
  static constexpr int32_t SUBSTRATE_NUM = catalogue::SUBSTRATE_NUM;
  static constexpr int32_t DECO_NUM = catalogue::DECO_NUM;
  static constexpr int32_t PLANT_NUM = catalogue::PLANT_NUM;
  static constexpr int32_t FISH_KEEP_MAX = catalogue::FISH_KEEP_MAX;
  // Rewarded videos that pay per day; the remote settings may replace it for the run (not stored).
  static inline int32_t RewardMaxCount = 10;

  static constexpr const auto& BASE_PRICE_LIST = catalogue::BASE_PRICE_LIST;
  static constexpr const auto& SUBSTRATE_PRICE_LIST = catalogue::SUBSTRATE_PRICE_LIST;
  static constexpr const auto& DECO_PRICE_LIST = catalogue::DECO_PRICE_LIST;
  static constexpr const auto& PLANT_PRICE_LIST = catalogue::PLANT_PRICE_LIST;

  // Every owned fish adds 500 to the price of the next one, whatever its kind.
  static int32_t GetFishPrice(int32_t id);
  static int32_t GetSellPrice(int32_t id);
  // The price of the next decoration of each kind; ask only while its counter is below the catalogue count.
  static int32_t GetSubstratePrice();
  static int32_t GetDecoPrice();
  static int32_t GetPlantPrice();

  // ---- value objects with rules of their own ---------------------------------------------------------

  // start_time: the tank's first day. Until it is stored it reads as currentDate at the first read. A write
  // is ignored once the file holds the key, so the first synchronised date stays for ever.
  class StartTime : public ValueObject {
   public:
    DateTime Get() const;
    operator DateTime() const { return Get(); }
    void Set(DateTime date);
    StartTime& operator=(DateTime date) {
      Set(date);
      return *this;
    }

   private:
    mutable DateTime value_;
    LoadedFlag loaded_;
  };

  // reward_watch_count: with a synchronised clock, a count from an earlier calendar day reads as 0, and so
  // does a count without a stored reward_watch_date. Reads store nothing; a write stores the count with the
  // day it counts in reward_watch_date.
  class RewardWatchCount : public ValueObject {
   public:
    int32_t Get() const;
    operator int32_t() const { return Get(); }
    void Set(int32_t v);
    RewardWatchCount& operator=(int32_t v) {
      Set(v);
      return *this;
    }
    RewardWatchCount& operator+=(int32_t d) {
      Set(Get() + d);
      return *this;
    }

   private:
    static bool ResetDue();
    mutable StoredValue<int32_t> raw_{"reward_watch_count", 0};
  };

  // reward_watch_date: with no key, currentDate at the first read (held; stored with the first count written).
  class RewardWatchDate : public ValueObject {
   public:
    DateTime Get() const;
    operator DateTime() const { return Get(); }
    void Set(DateTime date);
    RewardWatchDate& operator=(DateTime date) {
      Set(date);
      return *this;
    }
    bool stored() const { return Get(), stored_; }

   private:
    mutable DateTime value_;
    mutable bool stored_ = false;
    LoadedFlag loaded_;
  };

  // language: the stored code, or the device's language at the first read. Reads give "en" or "ja" only
  // (anything else reads as "en"); the held and stored value is whatever was written.
  class Language : public ValueObject {
   public:
    const std::string& Get() const;
    operator std::string() const { return Get(); }
    void Set(const std::string& code);
    Language& operator=(const std::string& code) {
      Set(code);
      return *this;
    }
    bool operator==(std::string_view code) const { return Get() == code; }

   private:
    mutable std::string value_;
    LoadedFlag loaded_;
  };

  // A text that is read from the file at every read (never cached).
  class UncachedText : public ValueObject {
   public:
    explicit UncachedText(const char* key) : key_(key) {}
    // Loads the key afresh; the reference stays valid until the next read.
    const std::string& Get() const;
    operator std::string() const { return Get(); }
    void Set(const std::string& v);
    UncachedText& operator=(const std::string& v) {
      Set(v);
      return *this;
    }
    bool operator==(std::string_view v) const { return Get() == v; }

   private:
    const char* key_;
    mutable std::string last_;
  };

  // transferCode: every read reloads the key if the file holds it (the cloud transfer may have replaced the
  // file); otherwise the value in memory is returned.
  class TransferCode : public ValueObject {
   public:
    const std::string& Get() const;
    operator std::string() const { return Get(); }
    void Set(const std::string& v);
    TransferCode& operator=(const std::string& v) {
      Set(v);
      return *this;
    }
    bool operator==(std::string_view v) const { return Get() == v; }
    void Forget() const { value_.clear(); }

   private:
    mutable std::string value_;
  };

  // player_fish_list: the owned fish in order, loaded at the first access. Records are shared so that a
  // swimming body or a screen may keep one while the list changes. Stored only by SavePlayerFishList(). The
  // tank takes the file's first FISH_KEEP_MAX records; any after those stay in the file untouched.
  class FishList : public ValueObject {
   public:
    using List = std::vector<std::shared_ptr<FishData>>;
    List& Get() const;
    size_t size() const { return Get().size(); }
    bool empty() const { return Get().empty(); }
    const std::shared_ptr<FishData>& operator[](size_t i) const { return Get()[i]; }
    List::iterator begin() const { return Get().begin(); }
    List::iterator end() const { return Get().end(); }

   private:
    friend class DataManager;
    mutable List list_;
    // How many of the file's records the list was read from: a store replaces those and keeps the rest.
    mutable size_t fromFile_ = 0;
    LoadedFlag loaded_;
  };

  // satiety_rate (0..100 percent): falls from 100 to 0 in the 48 hours after feed_date. With automatic
  // feeding on it never reads below 80; a read stores nothing. A write of v > 0 (eating) moves feed_date so
  // that the satiety counts down from v, and restarts the growth clock of a starving tank.
  class SatietyRate : public ValueObject {
   public:
    int32_t Get() const;
    // Automatic feeding's one write: below 80, moves feed_date (stored) so that the satiety goes on falling
    // from 80. The places that show or eat the satiety call it first; a write calls it itself.
    void StoreAutoFeedFloor() const;
    operator int32_t() const { return Get(); }
    void Set(int32_t v);
    SatietyRate& operator=(int32_t v) {
      Set(v);
      return *this;
    }
    SatietyRate& operator+=(int32_t d) {
      Set(Get() + d);
      return *this;
    }
  };

  // cleanliness (0..100 percent): falls from 100 to 0 in the 7 days after cleanup_date.
  class Cleanliness : public ValueObject {
   public:
    int32_t Get() const;
    operator int32_t() const { return Get(); }
  };

  // day_count (1 and up): the tank's day, counted in calendar days from start_time; the first day is 1.
  class DayCount : public ValueObject {
   public:
    int32_t Get() const;
    operator int32_t() const { return Get(); }
  };

  // ---- stored values ---------------------------------------------------------------------------------
  static StoredValue<int32_t> UserGold;
  static StoredValue<bool> isClockMode;
  static StartTime start_time;
  static StoredValue<DateTime> cleanup_date;
  static StoredValue<DateTime> feed_date;
  static StoredValue<DateTime> feed_bonus_date;
  static StoredValue<DateTime> grow_date;
  static RewardWatchCount reward_watch_count;
  static RewardWatchDate reward_watch_date;
  static StoredValue<TUTORIL_STATUS> tutorial_status;
  static StoredValue<int32_t> BGM;
  static StoredValue<bool> waterSound;
  static StoredValue<bool> NeverSleep;
  // Text size in percent (100, 125, 150); 0 until chosen, and until then the display's scale decides.
  static StoredValue<int32_t> TextSize;
  static StoredValue<int32_t> date_format;
  static Language language;
  static StoredValue<int32_t> reviewAsked;
  static StoredValue<int32_t> AutoFeed;
  static StoredValue<int32_t> bg_type;
  static StoredValue<int32_t> substrate;
  static StoredValue<int32_t> SubstrateMax;
  static StoredValue<int32_t> deco;
  static StoredValue<int32_t> DecoMax;
  static StoredValue<int32_t> plant;
  static StoredValue<int32_t> PlantMax;
  static UncachedText whatsNewVersion;
  static TransferCode transferCode;
  static FishList player_fish_list;

  // ---- values never stored ---------------------------------------------------------------------------
  // The gold as displayed; moves towards UserGold by UserGoldViewStep per frame.
  static constinit inline MemoryValue<float> UserGoldView{0};
  // A 45th of the distance from the displayed to the real gold, set by every write of UserGold.
  static constinit inline MemoryValue<float> UserGoldViewStep{0};
  static SatietyRate satiety_rate;
  static Cleanliness cleanliness;
  static DayCount day_count;
  // Every player owns every background and every music track.
  static constexpr FixedValue<int32_t> BackgroundMax{BACKGROUND_NUM};
  static constexpr FixedValue<int32_t> BGMMax{BGM_NUM};

  // ---- daily bonus tests (the caller stores the dates) ------------------------------------------------
  // A cleaning on a later calendar day than the last one, with a synchronised clock.
  static bool CanGetCleanUpBonus();
  // The fish filled up on a later calendar day than the last paid feeding bonus, with a synchronised clock.
  static bool CanGetFeedBonus();

  // ---- fish list and file ----------------------------------------------------------------------------
  // Appends a new record (nothing is stored; the growth check that follows stores the list).
  static std::shared_ptr<FishData> AddPlayerFish(int32_t fish_type, DateTime born_date, float body_size);
  // Removes the record at `index` if there is one (nothing is stored).
  static void RemovePlayerFish(int32_t index);
  static void SavePlayerFishList();
  // Deletes the save file; values in memory stay until the next start.
  static void ClearAllData();

  // ---- the whole file, for the cloud transfer ---------------------------------------------------------
  // The file's bytes, nullopt when there is none; throws SaveFileError when it cannot be read.
  static std::optional<std::string> ReadSaveFileBytes();
  // Last modification, seconds since 1970-01-01 UTC with the sub-second part; nullopt when there is no file.
  static std::optional<double> SaveFileModifiedTime();
  enum class RestoreResult { Restored, NotASaveFile, WriteFailed };
  // Replaces the save file with downloaded bytes. Content that would not read back as a save file is refused
  // and the file is untouched. Otherwise the current file is kept as "PondrelData.svk.before-restore-<time>",
  // the new one is written atomically, and from then on this run writes nothing into it (the values in memory
  // are the old game's) except ClearTransferCodeAfterRestore. `problem` says why when not Restored.
  static RestoreResult RestoreSaveFile(const std::string& bytes, std::string& problem);
  // Empties transferCode in the file, also after a restore (changing only that member).
  static void ClearTransferCodeAfterRestore();
  static bool saveFileRestored();

  // ---- start-up -------------------------------------------------------------------------------------
  enum class SaveHealth { Ok, CannotRead, Damaged };
  struct SaveProblem {
    SaveHealth health = SaveHealth::Ok;
    std::string reason;  // for the log; names the file
    int errnum = 0;      // the system's error number of a file that cannot be read, when there is one
  };
  // Reads the save file once and checks every value it holds. A file that cannot be read whole is held:
  // reads give the defaults and writes stay in memory until the player chooses (StartNewTank) or quits.
  static SaveProblem CheckSaveAtStart();
  // The problem found at start while it still holds; nullptr otherwise.
  static const SaveProblem* saveProblem();
  // A new tank after a damaged save: the file is kept as "PondrelData.svk.corrupt-<time>" (its name is
  // returned) and the store starts from an empty file. nullopt (with `error`) when it cannot be moved.
  static std::optional<std::string> StartNewTank(std::string& error);

  // Opens folder/PondrelData.svk as the store; every value is read from it anew at its next read. The app
  // opens its data folder once at start; tests open their own.
  static void Open(const std::string& folder);
  static bool IsOpen();
  // Closes the store and forgets every value held in memory (tests).
  static void Reset();
  static inline const StaticReset staticReset_{Layer::State, &Reset};
};
