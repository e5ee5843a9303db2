#pragma once
// How the game reaches a scene component that exists once: T::instance(), a weak handle that reads nullptr
// when there is none or it was destroyed, so it never dangles and needs no reset between scenes or tests.
// It is filled in one of two ways:
//   SceneInstance<T>       the component sets it itself when it is created (the newest one wins);
//   SingletonComponent<T>  it is looked up in the scene at the first access, which also runs Init().
#include "platform/engine/component.h"
#include "platform/engine/object.h"

template <class T>
class InstanceSlot {
 public:
  static T* Get() { return static_cast<T*>(ref_.Get()); }
  static void Set(Component* component) { ref_ = Ref<Component>(component); }
  static bool has() { return static_cast<bool>(ref_); }

 private:
  // Held as the base type: the slot is filled while T is still being constructed.
  static inline Ref<Component> ref_;
};

template <class T>
class SceneInstance : public Component {
 public:
  static T* instance() { return InstanceSlot<T>::Get(); }

 protected:
  SceneInstance() { InstanceSlot<T>::Set(this); }
};
