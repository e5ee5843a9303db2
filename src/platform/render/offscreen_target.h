#pragma once
// OffscreenTarget: a colour texture and a depth buffer to draw into, kept at the size last asked for. The
// colour is laid out as the window's buffer is (BGRA), so scaling it to the window converts nothing (5 % of
// a software driver's frame), and two targets copy into each other as plain memory.

class OffscreenTarget {
 public:
  OffscreenTarget() = default;
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  // Makes the buffers w × h unless they are; `remade` (when given) says whether they were, and lost their
  // picture. False when the driver cannot draw into them.
  bool Ensure(int w, int h, bool* remade = nullptr);
  unsigned fbo() const { return fbo_; }
  unsigned colorTex() const { return color_; }
  int width() const { return w_; }
  int height() const { return h_; }
  // Gives the bound 2D texture w × h undefined pixels of the targets' colour format.
  static void SpecifyColor(int w, int h);

 private:
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  int w_ = 0, h_ = 0;
  bool complete_ = false;
};
