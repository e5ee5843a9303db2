#pragma once
// Where the game keeps its files: the data folder holds the save file, the analytics log and ids.
#include <string>

class Paths {
 public:
  // $XDG_DATA_HOME/pondrel, else ~/.local/share/pondrel (an empty or relative XDG_DATA_HOME counts as unset).
  static std::string DefaultDataDir();
  // Creates the folder and its parents; false if that fails.
  static bool EnsureDir(const std::string& dir);
};
