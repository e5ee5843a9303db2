/*
 * Forwards a component's requests to its object and that object's scene, which holds the timed
 * calls and the running tasks. Nearly everything here goes through gameObject_, which is null
 * until the object attaches the component, so a constructor must not call these methods.
 */
#include "platform/engine/component.h"

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/task_runner.h"
#include "platform/engine/time.h"

Component::~Component() = default;

Transform& Component::transform() const {
  return gameObject_->transform();
}
RectTransform* Component::rectTransform() const {
  return gameObject_->rectTransform();
}
const std::string& Component::name() const {
  return gameObject_->name();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Scene& s = gameObject_->scene();
  if (enabled) {
    // Before Awake only the flag is stored, since OnEnable must not come ahead of Awake.
    if (awoken_) s.Activate(this);
  } else {
    s.Deactivate(this);
  }
}

void Component::Invoke(const std::string& name, double seconds, std::function<void()> fn) {
  // The due time is absolute: at game time 10, a delay of 2.5 gives 12.5. The -1 stands where
  // InvokeRepeating passes its rate.
  gameObject_->scene().timedCalls().Add(this, name, Time::time() + seconds, -1, std::move(fn));
}
void Component::InvokeRepeating(const std::string& name, double seconds, double repeatRate, std::function<void()> fn) {
  gameObject_->scene().timedCalls().Add(this, name, Time::time() + seconds, repeatRate, std::move(fn));
}
void Component::CancelInvoke() {
  gameObject_->scene().timedCalls().Cancel(this);
}
void Component::CancelInvoke(const std::string& name) {
  gameObject_->scene().timedCalls().Cancel(this, name);
}
bool Component::IsInvoking() const {
  return gameObject_->scene().timedCalls().Has(this);
}
bool Component::IsInvoking(const std::string& name) const {
  return gameObject_->scene().timedCalls().Has(this, name);
}

TaskHandle Component::StartTask(Task task) {
  // Release takes the coroutine out of the Task, so from here this method must either destroy the
  // handle or pass it to the runner. An empty task gives an empty TaskHandle.
  Task::Handle h = task.Release();
  if (!h) return {};
  if (!gameObject_->activeInHierarchy() || destroyPending_) {
    Debug::LogWarning("StartTask on " + name() + ": the object is inactive, so the task does not run");
    h.destroy();
    return {};
  }
  return gameObject_->scene().tasks().Start(this, h);
}
void Component::StopTask(const TaskHandle& handle) {
  gameObject_->scene().tasks().Stop(handle);
}
void Component::StopAllTasks() {
  gameObject_->scene().tasks().StopOwner(this);
}
