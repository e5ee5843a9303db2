#pragma once
// GameEvent: a list of handlers without arguments, called in the order they were added. A handler added or
// removed while the event runs takes effect at the next Invoke.
#include <functional>
#include <utility>
#include <vector>

class GameEvent {
 public:
  using Handler = std::function<void()>;

  // Returns an id for Remove.
  int Add(Handler handler) {
    handlers_.emplace_back(++lastId_, std::move(handler));
    return lastId_;
  }
  void Remove(int id) {
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
  }
  void Invoke() const {
    const auto copy = handlers_;
    for (const auto& h : copy) h.second();
  }
  bool empty() const { return handlers_.empty(); }
  void Clear() { handlers_.clear(); }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int lastId_ = 0;
};
