/*
 * Finds a texture by slot name; an unset slot gives null.
 */
#include "platform/render/material.h"

std::shared_ptr<Texture> Material::GetTexture(const std::string& slot) const {
  auto it = textures_.find(slot);
  return it == textures_.end() ? nullptr : it->second;
}
