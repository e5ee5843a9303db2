#pragma once
// Bounds: an axis-aligned box given by its centre and half-extents.
#include <algorithm>

#include "platform/engine/math.h"

struct Bounds {
  Vector3 center{0, 0, 0};
  Vector3 extents{0, 0, 0};  // half the size on each axis

  Vector3 size() const { return extents * 2.f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetMinMax(const Vector3& lo, const Vector3& hi) {
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
  }
  void Encapsulate(const Vector3& p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }
  // The box around this one after `m` moved, turned and scaled it.
  Bounds Transformed(const Matrix4x4& m) const {
    const Vector3 c = Vector3(m * Vector4(center, 1.f));
    Vector3 e{0, 0, 0};
    for (int col = 0; col < 3; ++col) e += glm::abs(Vector3(m[col])) * extents[col];
    return {c, e};
  }
  bool operator==(const Bounds&) const = default;
};
