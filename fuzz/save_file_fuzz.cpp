// A save file of any content (a damaged disk, a mutated download). Every read either gives a value or throws
// SaveFileError; an unreadable file is kept aside byte for byte; a readable one loads, stores and loads
// again to the same values, and a second identical store writes the same bytes.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/storage/save_file.h"
#include "state/fish_record.h"

namespace {
std::string Folder() {
  const char* shm = "/dev/shm";
  std::string base = ::access(shm, W_OK) == 0 ? shm : std::filesystem::temp_directory_path().string();
  std::string dir = base + "/pondrel-fuzz-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  static std::string removeAtExit;
  removeAtExit = dir;
  std::atexit([] { std::filesystem::remove_all(removeAtExit); });
  return dir;
}

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

enum class Kind { Int, Bool, Text, Date, Fish };
struct Key {
  const char* name;
  Kind kind;
};
// The game's keys, and a few more a file might hold.
constexpr Key KEYS[] = {{"UserGold", Kind::Int},
                        {"isClockMode", Kind::Bool},
                        {"start_time", Kind::Date},
                        {"feed_date", Kind::Date},
                        {"language", Kind::Text},
                        {"BGM", Kind::Int},
                        {"player_fish_list", Kind::Fish},
                        {"transferCode", Kind::Text},
                        {"k", Kind::Int},
                        {"b", Kind::Bool},
                        {"d", Kind::Date},
                        {"s", Kind::Text}};

// What one key reads as, with NaN scales compared by their bits.
std::string Read(SaveFile& f, const Key& k) {
  std::ostringstream out;
  switch (k.kind) {
    case Kind::Int: out << f.LoadInt(k.name, -7); break;
    case Kind::Bool: out << f.LoadBool(k.name, false); break;
    case Kind::Text: out << f.LoadString(k.name, "-"); break;
    case Kind::Date: out << f.LoadDateTime(k.name, DateTime()).Ticks(); break;
    case Kind::Fish: out << LoadFishRecords(f, k.name).size(); break;
  }
  return out.str();
}
}  // namespace

static std::string Describe(const std::vector<FishRecord>& list) {
  std::ostringstream out;
  for (const FishRecord& r : list) {
    uint32_t a, b;
    std::memcpy(&a, &r.body_scale, 4);
    std::memcpy(&b, &r.target_body_scale, 4);
    out << r.fish_type_id << ':' << r.born_date.Ticks() << ':' << a << ':' << b << ';';
  }
  return out.str();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = Folder();
  const std::string path = dir + "/PondrelData.svk";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(path, std::ios::binary) << bytes;

  std::vector<std::string> first;
  std::string fish;
  {
    SaveFile f(path);
    try {
      for (const Key& k : KEYS) first.push_back(Read(f, k));
      // A record without a born_date reads as the clock of the moment; storing the list fixes it.
      const std::vector<FishRecord> list = LoadFishRecords(f, "player_fish_list");
      fish = Describe(list);
      if (f.KeyExists("player_fish_list")) SaveFishRecords(f, "player_fish_list", list);
    } catch (const SaveFileError& e) {
      if (std::string(e.what()).rfind("PondrelData.svk: ", 0) != 0) abort();
      if (!e.unreadable()) return 0;
      if (!f.quarantinedPath() || Slurp(*f.quarantinedPath()) != bytes) abort();  // kept byte for byte
      return 0;
    }
    f.SaveInt("UserGold", f.LoadInt("UserGold", -7));
  }
  const std::string stored = Slurp(path);
  SaveFile again(path);
  for (size_t i = 0; i < std::size(KEYS); ++i) {
    if (KEYS[i].kind == Kind::Fish) continue;
    if (Read(again, KEYS[i]) != first[i]) abort();
  }
  if (Describe(LoadFishRecords(again, "player_fish_list")) != fish) abort();
  again.SaveInt("UserGold", again.LoadInt("UserGold", -7));
  if (Slurp(path) != stored) abort();  // storing the same value again writes the same bytes
  return 0;
}
