#pragma once
// TaskRunner: the scene's running stepped tasks, resumed once per frame in start order.
#include <memory>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/task.h"

class Component;

class TaskRunner {
 public:
  ~TaskRunner();
  TaskHandle Start(Component* owner, Task::Handle h, std::weak_ptr<bool> parentAlive = {});
  void Stop(const TaskHandle& handle);
  void StopOwner(const Component* owner);
  void Step();
  size_t size() const { return tasks_.size(); }

 private:
  struct Entry {
    Task::Handle handle;
    Ref<Component> owner;
    const Component* ownerKey;
  };
  void Kill(Entry& e);
  void Release(Task::Handle h);
  // Resumes h; false when h stopped itself while running (its frame is then freed).
  bool Resume(Task::Handle h);
  std::vector<Entry> tasks_;
  std::vector<Task::Handle> resuming_;  // frames whose resume() is on the stack
  std::vector<Task::Handle> doomed_;    // stopped while resuming; freed when their resume returns
};
