/*
 * Starts, resumes and ends coroutine tasks. Start runs a task to its first wait and queues it if
 * it is still alive; Step then resumes each queued task whose `ready` predicate is empty or true.
 * The awaitables do no waiting themselves: they store a predicate in the promise for Step to poll.
 * Once a handle is released from its Task, the runner must destroy the frame, and it puts that off
 * while the frame is being resumed.
 */
#include "platform/engine/task.h"

#include <algorithm>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/task_runner.h"
#include "platform/engine/time.h"

// Rethrows to recover the exception's type. The coroutine then goes on to final_suspend, so
// `finished` is set and an awaiting parent continues.
void Task::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Debug::LogException(e);
  } catch (...) {
    Debug::LogException("UnknownException", "a non-standard exception escaped a task");
  }
}

Task& Task::operator=(Task&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = nullptr;
  }
  return *this;
}

Task::~Task() {
  if (handle_) handle_.destroy();
}

void Task::AwaitFrom(promise_type& parent) {
  // Shared with the predicate because the sub-task's frame, promise included, may be destroyed
  // before the parent next polls it.
  std::shared_ptr<bool> finished = handle_.promise().finished;
  parent.ready = [finished] { return *finished; };
  PONDREL_ASSERT(parent.owner, "A sub-task was awaited outside a running task. Start the outer task with StartTask.");
  Scene::instance()->tasks().Start(parent.owner, Release(), parent.alive);
}

void NextFrame::await_suspend(std::coroutine_handle<Task::promise_type> h) const {
  const int64_t frame = Time::frameCount();
  h.promise().ready = [frame] { return Time::frameCount() > frame; };
}

void WaitSeconds::await_suspend(std::coroutine_handle<Task::promise_type> h) const {
  const double until = Time::time() + seconds;
  h.promise().ready = [until] { return Time::time() >= until - 1e-9; };
}

void WaitRealSeconds::await_suspend(std::coroutine_handle<Task::promise_type> h) const {
  const double until = Time::realtimeSinceStartup() + seconds;
  h.promise().ready = [until] { return Time::realtimeSinceStartup() >= until - 1e-9; };
}

TaskRunner::~TaskRunner() {
  for (auto& e : tasks_) Kill(e);
}

// Clears the handle but leaves the entry in the vector, so loops over tasks_ keep their positions;
// Step erases the empty entries at its end.
void TaskRunner::Kill(Entry& e) {
  if (!e.handle) return;
  Release(e.handle);
  e.handle = nullptr;
}

void TaskRunner::Release(Task::Handle h) {
  *h.promise().alive = false;
  // A task that stops itself (or hides its own object) is still running on this stack: free its frame only
  // once its resume has returned.
  if (std::find(resuming_.begin(), resuming_.end(), h) != resuming_.end()) {
    doomed_.push_back(h);
    return;
  }
  h.destroy();
}

// The handle is compared with doomed_ before anything else touches it: a task stopped during its
// own resume is destroyed here, and callers must not use it after false.
bool TaskRunner::Resume(Task::Handle h) {
  resuming_.push_back(h);
  h.resume();
  resuming_.pop_back();
  auto it = std::find(doomed_.begin(), doomed_.end(), h);
  if (it == doomed_.end()) return true;
  doomed_.erase(it);
  h.destroy();
  return false;
}

TaskHandle TaskRunner::Start(Component* owner, Task::Handle h, std::weak_ptr<bool> parentAlive) {
  auto& p = h.promise();
  p.owner = owner;
  // Read before the move below, which empties parentAlive.
  p.hasParent = !parentAlive.expired();
  p.parentAlive = std::move(parentAlive);
  // Taken before resuming, since the promise may be gone afterwards. The handle holds only a weak
  // reference and reads as not running once the frame is freed.
  TaskHandle handle{p.alive};
  // Run at once up to the first wait.
  if (!Resume(h)) return handle;
  if (h.done() || !*p.alive) {
    *p.alive = false;
    h.destroy();
    return handle;
  }
  tasks_.push_back({h, Ref<Component>(owner), owner});
  return handle;
}

void TaskRunner::Stop(const TaskHandle& handle) {
  auto alive = handle.alive.lock();
  if (!alive) return;
  for (auto& e : tasks_) {
    if (e.handle && e.handle.promise().alive == alive) Kill(e);
  }
}

void TaskRunner::StopOwner(const Component* owner) {
  for (auto& e : tasks_) {
    if (e.ownerKey == owner) Kill(e);
  }
}

void TaskRunner::Step() {
  // Tasks started during this pass lie beyond n and get their first poll in the next Step.
  const size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = tasks_[i];
    if (!e.handle) continue;
    auto& p = e.handle.promise();
    bool parentGone = false;
    if (p.hasParent) {
      auto parent = p.parentAlive.lock();
      parentGone = !parent || !*parent;
    }
    Component* owner = e.owner.Get();
    if (!owner || !owner->gameObject()->activeInHierarchy() || parentGone) {
      Kill(tasks_[i]);
      continue;
    }
    if (p.ready && !p.ready()) continue;
    // Cleared before resuming, because the next co_await stores its own predicate during the
    // resume.
    p.ready = nullptr;
    Task::Handle h = e.handle;
    // Resuming may start new tasks and grow the vector: do not hold `e` across it.
    if (!Resume(h)) continue;  // it stopped itself; its entry is already cleared
    if (h.done()) {
      // Searched by handle, as `e` may dangle after the vector has grown.
      for (auto& x : tasks_) {
        if (x.handle == h) Kill(x);
      }
    }
  }
  std::erase_if(tasks_, [](const Entry& e) { return !e.handle; });
}
