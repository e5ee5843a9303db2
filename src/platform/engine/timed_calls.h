#pragma once
// TimedCalls: the scene's queue of timed calls by name (Component::Invoke and friends). Calls are bound to
// their component: a destroyed component's calls are dropped without running. They run in the frame whose
// game time first reaches their due time, in the order they fall due.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/object.h"

class Component;

class TimedCalls {
 public:
  void Add(Component* owner, std::string name, double due, double repeat, std::function<void()> fn);
  void Cancel(const Component* owner);
  void Cancel(const Component* owner, const std::string& name);
  bool Has(const Component* owner) const;
  bool Has(const Component* owner, const std::string& name) const;
  void RunDue(double now);
  size_t size() const { return calls_.size(); }
  void Clear() { calls_.clear(); }

 private:
  struct Call {
    Ref<Component> owner;
    const Component* ownerKey;
    std::string name;
    double due;
    double repeat;  // < 0: once
    std::function<void()> fn;
    bool cancelled = false;
  };
  std::vector<Call> calls_;
};
