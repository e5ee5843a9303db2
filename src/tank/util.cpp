/*
 * Loads a sprite by its extensionless path and assigns the result even when null; resizing needs a
 * sprite.
 */
#include "tank/util.h"

#include "platform/engine/assert.h"
#include "platform/ui/image.h"
#include "platform/ui/sprite.h"

void Util::LoadImageFromResources(Image* m_image, const std::string& path, bool nativeSize) {
  PONDREL_ASSERT(m_image, "Util::LoadImageFromResources needs an Image to load into.");
  m_image->sprite = Sprite::Load(path + ".png");
  if (nativeSize && m_image->sprite) m_image->SetNativeSize();
}
