#pragma once
// Object and Ref<T>: every scene object and component carries a life token; a Ref holds a weak view of it,
// so a destroyed object reads as gone (nullptr) instead of dangling.
#include <memory>
#include <type_traits>

#include "platform/engine/assert.h"

struct LifeToken {};

class Object {
 public:
  Object() : life_(std::make_shared<LifeToken>()) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::weak_ptr<LifeToken> lifeToken() const { return life_; }
  bool alive() const { return life_ != nullptr; }

 protected:
  // Called by the scene right before the object is freed: every Ref to it reads as gone from here on.
  void EndLife() { life_.reset(); }

 private:
  friend class Scene;
  std::shared_ptr<LifeToken> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) life_ = p->lifeToken();
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  T* Get() const { return ptr_ && !life_.expired() ? ptr_ : nullptr; }
  T* operator->() const {
    T* p = Get();
    PONDREL_ASSERT(p, "Ref is empty or its object was destroyed. Test the Ref (if (ref) ...) before using it.");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() {
    ptr_ = nullptr;
    life_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> life_;
};
