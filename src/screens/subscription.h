#pragma once
// Subscription: a handler on a GameEvent for as long as the handle lives. Keep it as a member of the
// subscriber, so the handler goes when the subscriber does and nobody has to remember to remove it.
//
//   rotation_ = Subscribe(UIManager::OnScreenRotation, [self] { if (self) self->OnScreenRotation(); });
#include <utility>

#include "core/game_event.h"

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

// Adds `handler` to `event` until the returned handle ends.
[[nodiscard]] inline Subscription Subscribe(GameEvent& event, GameEvent::Handler handler) {
  return Subscription(event, std::move(handler));
}
