#pragma once
// ScreenRotationEvent: "the layout has changed", raised by the main screen after each layout pass. Handlers
// run in the order they subscribed; a handler belongs to a component and is dropped once that is destroyed,
// so a panel that forgets to unsubscribe is never called after it is gone.
#include <functional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

class ScreenRotationEvent {
 public:
  void Add(Component* owner, std::function<void()> handler) {
    handlers_.push_back({Ref<Component>(owner), owner, std::move(handler)});
  }
  void Remove(const Component* owner) {
    std::erase_if(handlers_, [owner](const Entry& e) { return e.key == owner; });
  }
  bool empty() const { return handlers_.empty(); }
  size_t size() const { return handlers_.size(); }

  void Invoke() {
    std::erase_if(handlers_, [](const Entry& e) { return !e.owner; });
    // A handler may subscribe or unsubscribe others; run a copy.
    const std::vector<Entry> copy = handlers_;
    for (const Entry& e : copy) {
      if (e.owner && e.handler) e.handler();
    }
  }

 private:
  struct Entry {
    Ref<Component> owner;
    const Component* key;
    std::function<void()> handler;
  };
  std::vector<Entry> handlers_;
};
