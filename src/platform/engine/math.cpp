/*
 * Measures the turn between two angles and converts rotations between Euler degrees and
 * quaternions.
 */
#include "platform/engine/math.h"

#include <cmath>

float Mathf::DeltaAngle(float current, float target) {
  // fmod keeps the sign of the difference: from 350 to 10 gives -340, and adding 360 gives 20.
  float d = std::fmod(target - current, 360.f);
  if (d > 180.f) d -= 360.f;
  if (d <= -180.f) d += 360.f;
  return d;
}

Quaternion QuaternionFromEuler(const Vector3& e) {
  const Quaternion qx = glm::angleAxis(e.x * Mathf::Deg2Rad, Vector3(1, 0, 0));
  const Quaternion qy = glm::angleAxis(e.y * Mathf::Deg2Rad, Vector3(0, 1, 0));
  const Quaternion qz = glm::angleAxis(e.z * Mathf::Deg2Rad, Vector3(0, 0, 1));
  return qy * qx * qz;
}

Vector3 EulerFromQuaternion(const Quaternion& q) {
  // Inverse of y * x * z: read x from the rotated forward/up axes.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float sx = -m[2][1];
  float x, y, z;
  // Near 90 degrees of x, y and z turn about the same axis and cannot be told apart, so atan2
  // would work on values close to zero.
  if (std::fabs(sx) < 0.9999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: fold z into y
    x = sx > 0 ? Mathf::PI / 2 : -Mathf::PI / 2;
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  // Negative angles move up a turn: -30 becomes 330.
  auto wrap = [](float deg) { return deg < 0 ? deg + 360.f : deg; };
  return {wrap(x * Mathf::Rad2Deg), wrap(y * Mathf::Rad2Deg), wrap(z * Mathf::Rad2Deg)};
}
