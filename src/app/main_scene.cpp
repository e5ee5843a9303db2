#include "app/main_scene.h"

#include "platform/engine/engine.h"

void BuildMainScene() {
  Scene::active()->Build([] { GameObject::Create("Main"); });
}
