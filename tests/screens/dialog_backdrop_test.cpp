// A dialog must read on its own: over the busiest screens (the shop's list, the settings list) no text
// behind the dialog may keep enough contrast to compete with the dialog's text. Checked on the canvas's
// draw list, the quads the renderer blends in order: a glyph's contrast left after the dialog's quads are
// blended over it is its alpha times what each covering quad lets through.
#include <algorithm>

#include "screens/panel_fixture.h"

namespace {
struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  bool Contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

Box QuadBox(const UiDrawList& list, size_t quad) {
  Box b;
  for (size_t v = quad * 4; v < quad * 4 + 4; ++v) {
    const UiVertex& p = list.vertices()[v];
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

bool IsGlyph(const UiDrawList& list, size_t quad) {
  return static_cast<UiShade>(static_cast<int>(list.vertices()[quad * 4].shade)) == UiShade::Glyph;
}

float Alpha(const UiDrawList& list, size_t quad) {
  return list.vertices()[quad * 4].rgba[3] / 255.f;
}

struct Contrast {
  float underPanel = 0;  // the most any glyph behind the dialog's panel keeps
  float aside = 0;       // the most any glyph beside it, under the backdrop only, keeps
};

// The dialog is what the canvas draws after `behindQuads` quads; `panel` is its panel's box.
Contrast LeftBehind(const UiDrawList& list, size_t behindQuads, const Box& panel) {
  Contrast c;
  for (size_t g = 0; g < behindQuads; ++g) {
    if (!IsGlyph(list, g) || Alpha(list, g) <= 0) continue;
    const Box b = QuadBox(list, g);
    const float cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
    // Glyphs that a mask cuts away (list rows scrolled out of view) are never seen.
    const float* clip = list.vertices()[g * 4].clip;
    if (cx < clip[0] || cy < clip[1] || cx > clip[2] || cy > clip[3]) continue;
    float through = 1;
    for (size_t q = behindQuads; q < list.quadCount(); ++q)
      if (!IsGlyph(list, q) && QuadBox(list, q).Contains(cx, cy)) through *= 1 - Alpha(list, q);
    float& worst = panel.Contains(cx, cy) ? c.underPanel : c.aside;
    worst = std::max(worst, Alpha(list, g) * through);
  }
  return c;
}

class DialogBackdropTest : public PanelFixture {
 protected:
  // The canvas's quads with the popup hidden, then with it up (its fade-in done).
  Contrast Measure() {
    app.RunSeconds(0.6);
    Canvas* c = canvas->GetComponent<Canvas>();
    UiDrawList behind, all;
    popup->gameObject()->SetActive(false);
    c->BuildDrawList(behind);
    popup->gameObject()->SetActive(true);
    c->BuildDrawList(all);
    EXPECT_GT(all.quadCount(), behind.quadCount() + 2);
    // The popup draws its backdrop first, then its panel.
    return LeftBehind(all, behind.quadCount(), QuadBox(all, behind.quadCount() + 1));
  }
};

TEST_F(DialogBackdropTest, TextBehindADialogKeepsTooLittleContrastToCompete) {
  struct Case {
    const char* name;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"purchase confirmation over the shop",
       [this] {
         SetGold(50000);
         OpenShop();
         ClickShop("Button0");
       }},
      {"selling over the settings",
       [this] {
         AddFish(0);
         AddFish(15);  // two fish: each row has a sell button
         OpenOptions();
         ClickOption("fishRow0/Button");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    ASSERT_TRUE(PopupWindow::isActive());
    const Contrast left = Measure();
    // Under the panel nothing shows through; beside it text is dimmed to a fifth of its contrast.
    EXPECT_LE(left.underPanel, 0.01f);
    EXPECT_LE(left.aside, 0.25f);
    Answer("btnCancel");
    if (Shop::isActive) manager->OnClickShopClose(false);
    if (Options::isActive) manager->OnClickOptionsClose(false);
    app.RunSeconds(0.5);
  }
}
}  // namespace
