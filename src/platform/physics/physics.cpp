/*
 * Holds the layer matrix as one bit row per layer and writes both halves together, so either order
 * of a pair reads the same. Until the first change the rows are ignored and every valid pair
 * meets; that change first fills them with ones.
 */
#include "platform/physics/physics.h"

#include "platform/engine/assert.h"

namespace {
bool ValidLayer(int l) {
  return l >= 0 && l < Physics::kLayerCount;
}
}  // namespace

void Physics::SetLayerCollision(int a, int b, bool collide) {
  PONDREL_ASSERT(ValidLayer(a) && ValidLayer(b), "Physics layers run from 0 to Physics::kLayerCount - 1.");
  if (!matrixSet_) {
    for (auto& row : matrix_) row = ~0u;
    matrixSet_ = true;
  }
  if (collide) {
    matrix_[a] |= 1u << b;
    matrix_[b] |= 1u << a;
  } else {
    matrix_[a] &= ~(1u << b);
    matrix_[b] &= ~(1u << a);
  }
}

bool Physics::GetLayerCollision(int a, int b) {
  if (!ValidLayer(a) || !ValidLayer(b)) return false;
  return !matrixSet_ || (matrix_[a] >> b) & 1u;
}

void Physics::Reset() {
  for (auto& row : matrix_) row = ~0u;
  matrixSet_ = false;
  gravityY = -9.81f;
  nextId_ = 1;
}
