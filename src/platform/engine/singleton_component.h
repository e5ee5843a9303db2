#pragma once
// SingletonComponent<T>: a scene component that exists once and is reached from everywhere as T::instance().
// The instance is found lazily: on first access, or after it was destroyed, the active scene is searched
// for a T. None found: "<T> is nothing" is logged and instance() is nullptr. Found: its InitIfNeeded() runs
// before it is returned. A second T made while another is the instance logs "<T> is duplicated" and is left
// alone.
#include <string>
#include <typeinfo>

#include "platform/engine/component_with_init.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_instance.h"

std::string DemangledTypeName(const std::type_info& type);
// Logs "<type name><what>" as an error.
void LogTypeError(const std::type_info& type, const char* what);

template <class T>
class SingletonComponent : public ComponentWithInit {
 public:
  static T* instance() {
    if (T* current = InstanceSlot<T>::Get()) return current;
    Scene* scene = Scene::instance();
    T* found = scene ? scene->FindObjectOfType<T>() : nullptr;
    if (!found) {
      LogTypeError(typeid(T), " is nothing");
      return nullptr;
    }
    InstanceSlot<T>::Set(found);
    found->InitIfNeeded();
    return found;
  }
  // True when an instance is set and alive, without searching or logging.
  static bool hasInstance() { return InstanceSlot<T>::has(); }

 protected:
  SingletonComponent() {
    if (InstanceSlot<T>::has()) LogTypeError(typeid(T), " is duplicated");
  }
};
