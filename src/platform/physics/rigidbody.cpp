/*
 * Records requested poses for the next physics step; a later request replaces an earlier one.
 */
#include "platform/physics/rigidbody.h"

void Rigidbody::MovePosition(const Vector3& worldPosition) {
  movePosition_ = worldPosition;
  hasMove_ = true;
}

void Rigidbody::MoveRotation(const Quaternion& worldRotation) {
  moveRotation_ = worldRotation;
  hasTurn_ = true;
}
