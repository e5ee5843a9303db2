/*
 * Aims its object at the camera's position on start and every update; without a camera nothing
 * turns.
 */
#include "tank/billboard.h"

#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform/render/camera.h"

void Billboard::Start() {
  Debug::Log("Billboard");
  Face();
}

void Billboard::Update() {
  Face();
}

void Billboard::Face() {
  if (Camera* cam = Camera::instance()) transform().LookAt(cam->transform().position());
}
