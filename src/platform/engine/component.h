#pragma once
// Component: behaviour attached to a GameObject. The scene calls, in this order:
//   Awake        once, when the component first exists on an active object (after its whole template is built)
//   OnEnable     each time it becomes active and enabled (right after Awake the first time)
//   Start        once, before its first Update (in the next frame's start phase)
//   FixedUpdate  every physics step (zero or more per frame, before Update)
//   Update       every frame
//   LateUpdate   every frame, after timed calls, tasks and tweens
//   OnDisable    each time it stops being active and enabled (also before OnDestroy)
//   OnDestroy    once, at the end of the frame in which it or its object was destroyed (only if awoken)
//   OnApplicationPause(true/false) when the app goes to and comes back from the background
// An exception escaping any of these is logged as an exception; the frame goes on.
#include <functional>
#include <string>

#include "platform/engine/object.h"
#include "platform/engine/task.h"

class GameObject;
class Transform;
class RectTransform;

class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform& transform() const;
  RectTransform* rectTransform() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  // Timed calls by name, in game seconds. A call of a destroyed component never runs.
  void Invoke(const std::string& name, double seconds, std::function<void()> fn);
  void InvokeRepeating(const std::string& name, double seconds, double repeatRate, std::function<void()> fn);
  void CancelInvoke();
  void CancelInvoke(const std::string& name);
  bool IsInvoking() const;
  bool IsInvoking(const std::string& name) const;

  // Stepped tasks (see task.h).
  TaskHandle StartTask(Task task);
  void StopTask(const TaskHandle& handle);
  void StopAllTasks();

 protected:
  Component() = default;
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}

 private:
  friend class Scene;
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableDelivered_ = false;  // OnEnable was called and OnDisable not yet
  bool destroyPending_ = false;
  size_t registryIndex_ = 0;
};
