/*
 * Maintains the object tree and the active state that flows down it. A parent owns its children
 * and the scene owns the roots, so a null parent_ means the object sits in the scene's roots_.
 * Changes that alter activeInHierarchy_ are written to the whole subtree first and then reported
 * to the scene, while destruction is only queued there.
 */
#include "platform/engine/game_object.h"

#include <algorithm>

#include "platform/engine/scene.h"

namespace {
Scene& ActiveScene() {
  Scene* s = Scene::instance();
  PONDREL_ASSERT(s, "No active Scene. Create a Scene (or a TestApp) before creating objects.");
  return *s;
}
}  // namespace

GameObject::GameObject(Scene& scene, std::string name, bool /*ui*/) : scene_(&scene), name_(std::move(name)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
  return ActiveScene().NewObject(name, parent, false);
}
GameObject* GameObject::CreateUI(const std::string& name, GameObject* parent) {
  return ActiveScene().NewObject(name, parent, true);
}
GameObject* GameObject::Find(std::string_view path) {
  return ActiveScene().FindPath(path);
}
void GameObject::Destroy(GameObject* object) {
  if (object) object->scene_->QueueDestroy(object);
}
void GameObject::Destroy(Component* component) {
  if (component) component->gameObject()->scene_->QueueDestroy(component);
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  // Registration comes last, when the component already knows its object and is owned by it.
  scene_->Register(raw);
}

std::string GameObject::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

void GameObject::SetParent(GameObject* parent, int index) {
  // Walks up from the new parent; meeting this object, or being given it as parent, would close a
  // loop and cut the subtree off from the roots.
  for (GameObject* p = parent; p; p = p->parent_) {
    PONDREL_ASSERT(p != this, "SetParent would make an object its own ancestor.");
  }
  auto& from = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
  PONDREL_ASSERT(it != from.end(), "Object is missing from its parent's children.");
  // Ownership moves out before the erase, which would otherwise delete this object.
  std::unique_ptr<GameObject> self = std::move(*it);
  from.erase(it);
  auto& to = parent ? parent->children_ : scene_->roots_;
  // The index counts after the removal: moving A in A, B, C to index 2 under the same parent gives
  // B, C, A. A negative or too large index appends.
  if (index < 0 || index > static_cast<int>(to.size())) index = static_cast<int>(to.size());
  to.insert(to.begin() + index, std::move(self));
  parent_ = parent;
  const bool was = activeInHierarchy_;
  UpdateActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
  if (was != activeInHierarchy_) scene_->OnHierarchyActiveChanged(this, activeInHierarchy_);
}

GameObject* GameObject::GetChild(int index) const {
  PONDREL_ASSERT(index >= 0 && index < childCount(), "GetChild: index out of range. Check childCount() first.");
  return children_[index].get();
}

int GameObject::GetSiblingIndex() const {
  const auto& s = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

void GameObject::SetSiblingIndex(int index) {
  auto& s = parent_ ? parent_->children_ : scene_->roots_;
  const int cur = GetSiblingIndex();
  // Clamping lets SetAsLastSibling pass a huge number: among three siblings it becomes 2.
  index = std::clamp(index, 0, static_cast<int>(s.size()) - 1);
  if (cur == index) return;
  std::unique_ptr<GameObject> self = std::move(s[cur]);
  s.erase(s.begin() + cur);
  s.insert(s.begin() + index, std::move(self));
}
void GameObject::SetAsLastSibling() {
  SetSiblingIndex(1 << 30);
}
void GameObject::SetAsFirstSibling() {
  SetSiblingIndex(0);
}

GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    // For "mask/Image" the first pass takes "mask" and leaves "Image", whose missing slash ends
    // the search. An empty path returns this object.
    const std::string_view name = path.substr(0, slash);
    const GameObject* next = nullptr;
    // The first live child with the name wins, and the search does not go back to try a later
    // namesake.
    for (auto& ch : cur->children_) {
      if (ch->name_ == name && !ch->destroyPending_) {
        next = ch.get();
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<GameObject*>(cur);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  activeInHierarchy_ = parentActive && activeSelf_;
  for (auto& ch : children_) ch->UpdateActiveInHierarchy(activeInHierarchy_);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  const bool was = activeInHierarchy_;
  UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
  // Under an inactive parent only activeSelf_ changes, so the scene is not told.
  if (was != activeInHierarchy_) scene_->OnHierarchyActiveChanged(this, activeInHierarchy_);
}
