#pragma once
// GameEvent: a list of handlers without arguments, called in the order they were added. A handler added or
// removed while the event runs takes effect at the next Invoke.
//
// Subscribe hands back a Subscription, the handler for as long as the handle lives. Keep it as a member of
// the subscriber, so the handler goes when the subscriber does and nobody has to remember to remove it:
//   rotation_ = UIManager::OnScreenRotation.Subscribe([self] { if (self) self->OnScreenRotation(); });
#include <functional>
#include <utility>
#include <vector>

class Subscription;

class GameEvent {
 public:
  using Handler = std::function<void()>;

  // Adds `handler` until the returned handle ends.
  [[nodiscard]] Subscription Subscribe(Handler handler);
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

class Subscription {
 public:
  Subscription() = default;
  Subscription(GameEvent& event, GameEvent::Handler handler) : event_(&event), id_(event.Add(std::move(handler))) {}
  Subscription(Subscription&& other) noexcept : event_(std::exchange(other.event_, nullptr)), id_(other.id_) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      End();
      event_ = std::exchange(other.event_, nullptr);
      id_ = other.id_;
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { End(); }

  // Removes the handler now (also done by the destructor); ending twice is harmless.
  void End() {
    if (event_) event_->Remove(id_);
    event_ = nullptr;
  }

 private:
  GameEvent* event_ = nullptr;
  int id_ = 0;
};

inline Subscription GameEvent::Subscribe(Handler handler) {
  return Subscription(*this, std::move(handler));
}
