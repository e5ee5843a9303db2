// UI toolkit costs on the CPU (headless: layout, text layout and batching; no GL).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/scene.h"
#include "platform/engine/screen.h"
#include "platform/ui/ui.h"

namespace {
// Each benchmark below makes its own, so it starts from a new scene with one canvas. The scene is
// a member, so it exists before the constructor body creates the canvas object in it.
struct Fixture {
  Scene scene;
  GameObject* canvasObject;
  Canvas* canvas;
  Fixture() {
    Screen::SetNative(1080, 1920);
    // Keeps the native shape: 640 * 1920 / 1080 is 1137.8, rounded to 1138.
    Screen::SetResolution(640, 1138, false, 30);
    canvasObject = UiFactory::CreateCanvas("Canvas");
    canvas = canvasObject->GetComponent<Canvas>();
  }
};

// 200 elements: 100 rounded panels, each with a short label.
void BM_UiFrame200Elements(benchmark::State& state) {
  Fixture f;
  for (int i = 0; i < 100; ++i) {
    Image* row =
        UiFactory::CreatePanel("row" + std::to_string(i), f.canvasObject, {480, 70}, Color::FromHex(0x14606a), 16);
    // Two columns at x = -250 and 250, and 50 rows 36 apart going down: i = 0 gives y = 900, i =
    // 99 gives 900 - 49 * 36 = -864. At 70 high, each panel overlaps the next in its column.
    row->rectTransform()->anchoredPosition = {(i % 2) * 500.f - 250, 900 - (i / 2) * 36.f};
    UiFactory::CreateText("Text", row->gameObject(), "Row " + std::to_string(i) + " 金魚", 30, {460, 60});
  }
  UiDrawList list;
  f.canvas->BuildDrawList(list);  // warm the atlas
  // No text or position changes between iterations, so this times a steady frame; the two
  // benchmarks below change their text every time.
  for (auto _ : state) {
    f.canvas->BuildDrawList(list);
    benchmark::DoNotOptimize(list.vertices().data());
  }
  state.counters["quads"] = static_cast<double>(list.quadCount());
  state.counters["batches"] = static_cast<double>(list.batches().size());
}
BENCHMARK(BM_UiFrame200Elements)->Unit(benchmark::kMicrosecond);

// 1,000 glyphs of mixed Japanese and English, laid out again each time (the text alternates between two
// strings of the same length) and turned into quads from the warm atlas.
void BM_Layout1000MixedGlyphs(benchmark::State& state) {
  Fixture f;
  std::string a, b;
  // One pass adds 16 visible characters to a and 17 to b, so 80 passes give 1,280 and 1,360: both
  // are long enough to be cut at 1,000.
  for (int i = 0; i < 80; ++i) {
    a += "Cleanness 清潔 87% 満腹 ";
    b += "Satiety 飼育日数 12日 所持金 ";
  }
  // Cut each after its 1,000th visible character.
  auto trim = [](const std::string& s) {
    // Works on code points, because these Japanese characters take three bytes each in UTF-8 and a
    // cut by bytes could split one.
    std::u32string u = DecodeUtf8(s), out;
    int visible = 0;
    for (char32_t c : u) {
      if (visible == 1000) break;
      out.push_back(c);
      // A space is kept but adds 0 to the count, so the result holds more than 1,000 code points
      // and ends on a visible character.
      visible += c != U' ';
    }
    return EncodeUtf8(out);
  };
  a = trim(a);
  b = trim(b);
  Text* t = UiFactory::CreateText("Long", f.canvasObject, a, 40, {1000, 1800}, TextAnchor::UpperLeft);
  UiDrawList list;
  t->text = b;
  f.canvas->BuildDrawList(list);
  t->text = a;
  f.canvas->BuildDrawList(list);  // both strings' glyphs are in the atlas now
  // The last warm-up build showed a, so the first timed pass must set b. From there on each pass
  // assigns a text that differs from the one before it.
  bool flip = false;
  for (auto _ : state) {
    t->text = flip ? a : b;
    flip = !flip;
    f.canvas->BuildDrawList(list);
    benchmark::DoNotOptimize(list.vertices().data());
  }
  state.counters["glyphs"] = static_cast<double>(t->layout().glyphs.size());
}
BENCHMARK(BM_Layout1000MixedGlyphs)->Unit(benchmark::kMicrosecond);

// A settings-sized panel (title, 14 rows of caption and value, a description, buttons) switching language.
void BM_LanguageSwitchSettingsPanel(benchmark::State& state) {
  Fixture f;
  // Each pair is the Japanese caption, then the English one. The captions and values lists below
  // are filled in the same order, so one index reaches all three.
  const std::vector<std::pair<std::string, std::string>> rows = {{"背景", "Background"},
                                                                 {"底床", "Substrate"},
                                                                 {"水草", "Plants"},
                                                                 {"飾り", "Decoration"},
                                                                 {"BGM", "Music"},
                                                                 {"言語", "Language"},
                                                                 {"日付表示", "Date format"},
                                                                 {"自動えさやり", "Auto feed"},
                                                                 {"水の音", "Water sound"},
                                                                 {"スリープ", "Sleep"},
                                                                 {"他のアプリ", "More apps"},
                                                                 {"翻訳に協力", "Help translate"},
                                                                 {"引き継ぎ", "Transfer data"},
                                                                 {"金魚リスト", "Fish list"}};
  Image* panel = UiFactory::CreatePanel("Options", f.canvasObject, {1000, 1800}, Color::FromHex(0x0b3d42), 48);
  ScrollRect* scroll = UiFactory::CreateScrollView("Scroll View", panel->gameObject(), {940, 1500});
  GameObject* content = UiFactory::ContentOf(scroll);
  std::vector<Text*> captions, values;
  for (size_t i = 0; i < rows.size(); ++i) {
    Button* b = UiFactory::CreateButton("Row" + std::to_string(i), content, rows[i].first, {0, 120});
    b->rectTransform()->sizeDelta.y = 120;
    // Looked up before the value label is created under the same button, so the search cannot
    // return that label instead of the caption.
    captions.push_back(b->GetComponentInChildren<Text>());
    values.push_back(UiFactory::CreateText("Value", b->gameObject(), "オン", 44, {300, 100}, TextAnchor::MiddleRight));
  }
  Text* title = UiFactory::CreateText("Title", panel->gameObject(), "設定", 64, {900, 100});
  Text* description = UiFactory::CreateText(
      "Description", panel->gameObject(),
      "保存が完了しました。\n下記の引き継ぎコードをメモして\n新しいスマホで復元してください。", 40, {900, 200});
  UiDrawList list;
  // Sets 30 texts (14 captions, 14 values, the title and the description) and then builds the draw
  // list once, so a timed pass covers the whole switch and not only the assignments.
  auto apply = [&](bool english) {
    for (size_t i = 0; i < rows.size(); ++i) {
      captions[i]->text = english ? rows[i].second : rows[i].first;
      values[i]->text = english ? "On" : "オン";
    }
    title->text = english ? "Settings" : "設定";
    description->text = english
                            ? "Backup completed.\nKeep the code in a safe place.\nYou will need it in order to "
                              "restore a backup."
                            : "保存が完了しました。\n下記の引き継ぎコードをメモして\n新しいスマホで復元してください。";
    f.canvas->BuildDrawList(list);
  };
  // Builds both languages once before timing, so their glyphs have been met already. It ends on
  // Japanese, which makes the first timed pass, to English, a real change.
  apply(true);
  apply(false);
  bool english = true;
  for (auto _ : state) {
    apply(english);
    english = !english;
    benchmark::DoNotOptimize(list.vertices().data());
  }
}
BENCHMARK(BM_LanguageSwitchSettingsPanel)->Unit(benchmark::kMicrosecond);
}  // namespace
