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
  std::vector<Entry> tasks_;
};
