#pragma once
// Checks of one screen of the tour from its screenshot and the texts the game laid out for it
// (--dump-texts): every text a player can see fits its panel and its mask, overlaps no other, is in the
// game's language, and reads back through OCR.
#include <string>
#include <vector>

struct Box {
  float x = 0, y = 0, w = 0, h = 0;
  float x1() const { return x + w; }
  float y1() const { return y + h; }
};

struct ShownText {
  std::string path, shown;
  Box ink, box, clip;
  bool light = true;  // light glyphs (read inverted)
  int order = 0;
};

struct ShownPanel {
  Box rect;
  float alpha = 1;
  int order = 0;
};

struct Screen {
  std::string name, png;
  std::string language;  // "ja" or "en"
  int width = 0, height = 0;
  // Only those a player can see and is meant to read: on screen, not scrolled away, not behind a dialog.
  std::vector<ShownText> texts;
  std::vector<ShownPanel> panels;
};

struct Finding {
  std::string screen, path, kind, detail;  // kind: clipped, overflows, overlaps, language, illegible
  std::string Describe() const { return screen + ": " + path + ": " + kind + " (" + detail + ")"; }
};

// Reads NAME.png's NAME.texts.json; false with `error` when it is missing or not what the game writes.
bool LoadScreen(const std::string& name, const std::string& png, Screen& out, std::string& error);
// Clipped, overflowing, overlapping texts and texts in the other language.
std::vector<Finding> CheckLayout(const Screen& s);
// Reads every text of every screen through tesseract in one run (a sheet of their crops) and reports those
// that do not read back as what the game drew.
std::vector<Finding> CheckLegible(const std::vector<Screen>& screens, const std::string& workDir);
