#include "tank/fish_type.h"

void FishType::UpdateScale(float scale) {
  _scale = scale;
}
