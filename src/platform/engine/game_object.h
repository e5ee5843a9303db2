#pragma once
// GameObject: a named node of the scene tree with a Transform (3D) or RectTransform (UI) and components.
// Objects are created in the active scene; Destroy takes effect at the end of the frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"

class Scene;

class GameObject : public Object {
 public:
  // A new object under `parent` (or at the scene's root). The parent's kind does not matter.
  static GameObject* Create(const std::string& name, GameObject* parent = nullptr);
  // A new UI object (with a RectTransform).
  static GameObject* CreateUI(const std::string& name, GameObject* parent = nullptr);
  // Finds an active object by path from the scene's roots ("Canvas/menu/cleanup").
  static GameObject* Find(std::string_view path);
  static void Destroy(GameObject* object);
  static void Destroy(Component* component);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::string Path() const;
  Scene& scene() const { return *scene_; }

  GameObject* parent() const { return parent_; }
  // Moves this object under a new parent (nullptr: the root), last among its siblings or at `index`.
  void SetParent(GameObject* parent, int index = -1);
  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // Finds a descendant by a relative path of child names ("mask/Image"); inactive ones too.
  GameObject* FindChild(std::string_view path) const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  void DontDestroyOnLoad() { dontDestroyOnLoad_ = true; }
  bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }
  bool destroyPending() const { return destroyPending_; }

  Transform& transform() const { return *transform_; }
  RectTransform* rectTransform() const { return dynamic_cast<RectTransform*>(transform_); }

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  GameObject(Scene& scene, std::string name, bool ui);
  void AttachComponent(std::unique_ptr<Component> c);
  void UpdateActiveInHierarchy(bool parentActive);

  Scene* scene_;
  std::string name_;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform* transform_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool dontDestroyOnLoad_ = false;
  bool destroyPending_ = false;
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive from Component");
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = owned.get();
  AttachComponent(std::move(owned));
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components_) {
    if (c->destroyPending_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
  }
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (auto& child : children_) {
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (auto& child : children_) {
    for (T* t : child->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  }
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
