/*
 * Keeps objects in an owning tree and their components in a flat registry that the frame phases
 * walk. Activate and Deactivate pair the lifecycle callbacks with flags, and Build delays waking
 * until the tree is complete. QueueDestroy only marks; ProcessDestroys later runs the callbacks
 * and frees. A retired component leaves a null slot, so other indices hold until Compact moves
 * entries, which must not happen during a registry walk. Component callbacks go through
 * CallGuarded, so one that throws is logged and the rest still run.
 */
#include "platform/engine/scene.h"

#include <algorithm>

#include "platform/engine/log.h"
#include "platform/engine/task_runner.h"
#include "platform/engine/time.h"
#include "platform/engine/tween_runner.h"

Scene::Scene() : tasks_(std::make_unique<TaskRunner>()), tweens_(std::make_unique<TweenRunner>()) {
  PONDREL_ASSERT(active_ == nullptr, "Only one Scene may exist at a time. Destroy the old scene first.");
  active_ = this;
}

Scene::~Scene() {
  // Objects go first, because retiring their components still calls tasks_, and OnDestroy may use
  // the timed calls, the tweens or the active scene.
  DestroyAll(false);
  timedCalls_.Clear();
  tasks_.reset();
  tweens_.reset();
  active_ = nullptr;
}

GameObject* Scene::NewObject(const std::string& name, GameObject* parent, bool ui) {
  std::unique_ptr<GameObject> o(new GameObject(*this, name, ui));
  GameObject* raw = o.get();
  if (parent) {
    PONDREL_ASSERT(&parent->scene() == this, "The parent belongs to another scene.");
    raw->parent_ = parent;
    // A child of an inactive parent starts inactive, and Activate then skips its components.
    raw->activeInHierarchy_ = parent->activeInHierarchy_;
    parent->children_.push_back(std::move(o));
  } else {
    roots_.push_back(std::move(o));
  }
  std::unique_ptr<Transform> t;
  if (ui) {
    t = std::make_unique<RectTransform>();
  } else {
    t = std::make_unique<Transform>();
  }
  raw->transform_ = t.get();
  raw->AttachComponent(std::move(t));
  return raw;
}

void Scene::Register(Component* c) {
  // The stored index lets retirement clear the slot without a search.
  c->registryIndex_ = registry_.size();
  registry_.push_back(c);
  if (buildDepth_ > 0) {
    pendingWake_.emplace_back(c);
  } else {
    Activate(c);
  }
}

// Builds nest, and only the outermost one wakes components. If build throws, the depth still drops
// and whatever was created is woken.
void Scene::Build(const std::function<void()>& build) {
  ++buildDepth_;
  CallGuarded(build);
  if (--buildDepth_ > 0) return;
  std::vector<Ref<Component>> wake;
  // Swapped out first, because Awake or OnEnable may run another Build that fills pendingWake_
  // again. The weak refs skip components freed in the meantime.
  wake.swap(pendingWake_);
  for (auto& r : wake) {
    if (Component* c = r.Get()) Activate(c);
  }
}

// Inside an outer Build the returned object is not awake yet. If t.build throws, the partly built
// root is still returned.
GameObject* Scene::Instantiate(const Template& t, GameObject* parent) {
  GameObject* root = nullptr;
  Build([&] {
    root = NewObject(t.name, parent, t.ui);
    if (t.build) t.build(*root);
  });
  return root;
}

void Scene::Load(const std::function<void()>& build) {
  DestroyAll(true);
  Build(build);
}

// Awake runs once, even for a disabled component, as long as its object is active in the
// hierarchy.
void Scene::Activate(Component* c) {
  if (c->destroyPending_ || !c->gameObject_->activeInHierarchy_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    CallGuarded([c] { c->Awake(); });
  }
  // Checked again because Awake may have disabled, deactivated or destroyed the component. The
  // flag is set before the callback, so a nested Activate does not deliver OnEnable twice.
  if (c->enabled_ && !c->enableDelivered_ && !c->destroyPending_ && c->gameObject_->activeInHierarchy_) {
    c->enableDelivered_ = true;
    CallGuarded([c] { c->OnEnable(); });
  }
}

void Scene::Deactivate(Component* c) {
  // OnDisable is sent only to a component whose OnEnable was delivered.
  if (!c->enableDelivered_) return;
  c->enableDelivered_ = false;
  CallGuarded([c] { c->OnDisable(); });
}

void Scene::OnHierarchyActiveChanged(GameObject* o, bool nowActive) {
  // Visit in tree order; the flags were already updated for the whole subtree.
  std::vector<Ref<Component>> comps;
  // Collected before any callback runs, because callbacks may change the child and component
  // lists. The weak refs then skip what was freed.
  std::function<void(GameObject*)> collect = [&](GameObject* g) {
    for (auto& c : g->components_) comps.emplace_back(c.get());
    for (auto& ch : g->children_) collect(ch.get());
  };
  collect(o);
  for (auto& r : comps) {
    Component* c = r.Get();
    if (!c) continue;
    if (nowActive) {
      if (buildDepth_ > 0 && !c->awoken_) continue;  // the build's end wakes it
      Activate(c);
    } else {
      Deactivate(c);
      tasks_->StopOwner(c);  // tasks end when their object is deactivated
    }
  }
}

template <class F>
void Scene::ForEachLive(F&& f) {
  // Walks by index up to the starting size, because callbacks may register components and
  // reallocate the vector.
  const size_t n = registry_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = registry_[i];
    if (!c || c->destroyPending_ || !c->enableDelivered_) continue;
    f(c);
  }
}

void Scene::Frame() {
  Debug::DispatchQueued();
  ForEachLive([](Component* c) {
    if (!c->started_) {
      // Set before the call, so a Start that throws is not repeated every frame.
      c->started_ = true;
      CallGuarded([c] { c->Start(); });
    }
  });

  const float step = Time::fixedDeltaTime();
  fixedAccumulator_ += Time::deltaTime();
  // With a step of 0.02 and 0.05 accumulated, two steps run and about 0.01 carries over. The
  // tolerance keeps a rounding error just below the step from delaying it by a frame.
  while (fixedAccumulator_ >= step - 1e-6) {
    fixedAccumulator_ -= step;
    Time::SetFixedTime(Time::fixedTime() + step, true);
    ForEachLive([](Component* c) {
      if (c->started_) CallGuarded([c] { c->FixedUpdate(); });
    });
    for (size_t i = 0; i < fixedHooks_.size(); ++i) {
      // Copied because a hook may add or remove hooks, which could move or destroy the function
      // while it runs.
      auto hook = fixedHooks_[i].second;
      CallGuarded([&] { hook(step); });
    }
    Time::SetFixedTime(Time::fixedTime(), false);
  }

  ForEachLive([](Component* c) {
    if (c->started_) CallGuarded([c] { c->Update(); });
  });
  timedCalls_.RunDue(Time::time());
  tasks_->Step();
  const double real = Time::realtimeSinceStartup();
  // A negative lastReal_ marks the first frame, whose real delta is then taken from deltaTime.
  // Later deltas are clamped to one second, so a 30 second stall advances real time for tweens by
  // 1.
  if (lastReal_ < 0) lastReal_ = real - Time::deltaTime();
  tweens_->Step(Time::deltaTime(), static_cast<float>(std::clamp(real - lastReal_, 0.0, 1.0)));
  lastReal_ = real;
  ForEachLive([](Component* c) {
    if (c->started_) CallGuarded([c] { c->LateUpdate(); });
  });
  ProcessDestroys();
}

void Scene::SendApplicationPause(bool paused) {
  ForEachLive([paused](Component* c) { CallGuarded([c, paused] { c->OnApplicationPause(paused); }); });
}

int Scene::AddFixedStepHook(std::function<void(float)> hook) {
  fixedHooks_.emplace_back(nextHookId_, std::move(hook));
  return nextHookId_++;
}

void Scene::RemoveFixedStepHook(int id) {
  std::erase_if(fixedHooks_, [id](auto& h) { return h.first == id; });
}

// For "/Canvas/Panel/Title" it matches a root named Canvas and asks it for "Panel/Title". If that
// fails, later roots with the same name are tried.
GameObject* Scene::FindPath(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->name() != head || !r->activeInHierarchy() || r->destroyPending()) continue;
    if (slash == std::string_view::npos) return r.get();
    GameObject* found = r->FindChild(path.substr(slash + 1));
    if (found && found->activeInHierarchy()) return found;
  }
  return nullptr;
}

size_t Scene::componentCount() const {
  return registry_.size() - registryHoles_;
}

void Scene::QueueDestroy(GameObject* o) {
  if (!o || o->destroyPending_) return;
  // Marks the object alone, not its components, which ForEachLive keeps visiting until the destroy
  // is applied. The flag also stops a second request from queueing it twice.
  o->destroyPending_ = true;
  destroyObjects_.emplace_back(o);
}

void Scene::QueueDestroy(Component* c) {
  if (!c || c->destroyPending_) return;
  PONDREL_ASSERT(c != &c->gameObject()->transform(), "A Transform cannot be destroyed; destroy its GameObject.");
  // Unlike a queued object, a queued component is skipped by ForEachLive from here on.
  c->destroyPending_ = true;
  destroyComponents_.emplace_back(c);
}

// Ends the component's life but does not free it; the caller erases the owning pointer. EndLife
// comes last, so Refs to it still work inside OnDisable and OnDestroy.
void Scene::RetireComponent(Component* c) {
  Deactivate(c);
  if (c->awoken_) CallGuarded([c] { c->OnDestroy(); });
  tasks_->StopOwner(c);
  registry_[c->registryIndex_] = nullptr;
  ++registryHoles_;
  c->EndLife();
}

void Scene::DestroyNow(GameObject* o) {
  std::vector<GameObject*> subtree;
  std::function<void(GameObject*)> collect = [&](GameObject* g) {
    g->destroyPending_ = true;
    subtree.push_back(g);
    for (auto& ch : g->children_) collect(ch.get());
  };
  collect(o);
  // The whole subtree gets OnDisable before any OnDestroy, so no component is retired while others
  // are still being disabled.
  for (GameObject* g : subtree) {
    for (auto& c : g->components_) Deactivate(c.get());
  }
  for (GameObject* g : subtree) {
    for (auto& c : g->components_) {
      Component* raw = c.get();
      if (raw->life_ == nullptr) continue;  // already retired on its own
      raw->destroyPending_ = true;
      if (raw->awoken_) CallGuarded([raw] { raw->OnDestroy(); });
      tasks_->StopOwner(raw);
      registry_[raw->registryIndex_] = nullptr;
      ++registryHoles_;
      raw->EndLife();
    }
    g->EndLife();
  }
  auto& siblings = o->parent_ ? o->parent_->children_ : roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [o](auto& p) { return p.get() == o; });
  if (it != siblings.end()) {
    // Moved out and erased from the list first, so the subtree is freed at the end of the scope,
    // when the sibling list is consistent again.
    std::unique_ptr<GameObject> doomed = std::move(*it);
    siblings.erase(it);
  }
}

void Scene::ProcessDestroys() {
  // Callbacks may queue further destroys, so rounds repeat until both lists are empty. After 16
  // rounds the rest waits for the next call, which stops callbacks that keep queueing from hanging
  // the frame.
  for (int guard = 0; guard < 16 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++guard) {
    std::vector<Ref<Component>> comps;
    comps.swap(destroyComponents_);
    for (auto& r : comps) {
      Component* c = r.Get();
      if (!c) continue;
      GameObject* g = c->gameObject_;
      RetireComponent(c);
      std::erase_if(g->components_, [c](auto& p) { return p.get() == c; });
    }
    std::vector<Ref<GameObject>> objs;
    objs.swap(destroyObjects_);
    for (auto& r : objs) {
      if (GameObject* o = r.Get()) DestroyNow(o);
    }
  }
  Compact();
}

void Scene::Compact() {
  // Compacts at 64 holes or once a quarter of the slots are empty: 100 slots wait at 24 holes and
  // compact at 25. Survivors keep their order, and so their callback order.
  if (registryHoles_ < 64 && registryHoles_ * 4 < registry_.size()) return;
  size_t w = 0;
  for (size_t i = 0; i < registry_.size(); ++i) {
    if (Component* c = registry_[i]) {
      c->registryIndex_ = w;
      registry_[w++] = c;
    }
  }
  registry_.resize(w);
  registryHoles_ = 0;
}

void Scene::DestroyAll(bool keepPersistent) {
  for (auto& r : roots_) {
    // Only roots are tested, so a child goes or stays with its root.
    if (!keepPersistent || !r->dontDestroyOnLoad()) QueueDestroy(r.get());
  }
  ProcessDestroys();
}

void LogEscapedException(const std::exception* e) {
  if (e)
    Debug::LogException(*e);
  else
    Debug::LogException("UnknownException", "a non-standard exception was thrown");
}
