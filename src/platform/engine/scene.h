#pragma once
// Scene: owns the object tree and runs one frame of it. A frame, in order:
//   1. log lines queued by other threads reach the listeners
//   2. Start of every component that is active, enabled and not yet started
//   3. physics steps: FixedUpdate of every component, then the fixed-step hooks (the physics world), as many
//      times as the fixed step fits into the time since the last frame
//   4. Update
//   5. timed calls that fell due, 6. stepped tasks, 7. tweens
//   8. LateUpdate
//   9. destroys requested during the frame (OnDisable, OnDestroy, then the objects are freed)
// Components added during a frame are not visited by the phase that is running; they get Start in the next
// frame. Objects built by Build or Instantiate get Awake and OnEnable only once the whole tree exists.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/timed_calls.h"

// A template: a name and a function that builds the object's components and children.
struct Template {
  std::string name;
  std::function<void(GameObject& root)> build;
  bool ui = false;
};

class TaskRunner;
class TweenRunner;

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;

  // The active scene, which GameObject::Create, Find and the singletons use; nullptr when none.
  static Scene* instance() { return active_; }

  // Runs `build` with the lifecycle held back, then wakes everything it created.
  void Build(const std::function<void()>& build);
  GameObject* Instantiate(const Template& t, GameObject* parent = nullptr);
  // Destroys every object not marked DontDestroyOnLoad, then builds the new content.
  void Load(const std::function<void()>& build);

  void Frame();
  void SendApplicationPause(bool paused);
  int AddFixedStepHook(std::function<void(float step)> hook);
  void RemoveFixedStepHook(int id);

  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  GameObject* FindPath(std::string_view path) const;  // active objects only
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  size_t componentCount() const;

  TimedCalls& timedCalls() { return timedCalls_; }
  TaskRunner& tasks() { return *tasks_; }
  TweenRunner& tweens() { return *tweens_; }

  // Applies pending destroys now (the end of a frame does this).
  void ProcessDestroys();

 private:
  friend class GameObject;
  friend class Component;
  GameObject* NewObject(const std::string& name, GameObject* parent, bool ui);
  void Register(Component* c);
  void Activate(Component* c);
  void Deactivate(Component* c);
  void OnHierarchyActiveChanged(GameObject* o, bool nowActive);
  void QueueDestroy(GameObject* o);
  void QueueDestroy(Component* c);
  void DestroyNow(GameObject* o);
  void RetireComponent(Component* c);
  void Compact();
  void DestroyAll(bool keepPersistent);
  template <class F>
  void ForEachLive(F&& f);

  static inline Scene* active_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> registry_;
  size_t registryHoles_ = 0;
  int buildDepth_ = 0;
  std::vector<Ref<Component>> pendingWake_;
  std::vector<Ref<GameObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  TimedCalls timedCalls_;
  std::unique_ptr<TaskRunner> tasks_;
  std::unique_ptr<TweenRunner> tweens_;
  std::vector<std::pair<int, std::function<void(float)>>> fixedHooks_;
  int nextHookId_ = 1;
  double fixedAccumulator_ = 0;
  double lastReal_ = -1;
};

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
  for (Component* c : registry_) {
    if (!c || c->destroyPending_) continue;
    if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
    if (auto* t = dynamic_cast<T*>(c)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (Component* c : registry_) {
    if (!c || c->destroyPending_) continue;
    if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  return out;
}

// Logs an exception that escaped a callback (nullptr: one not derived from std::exception).
void LogEscapedException(const std::exception* e);

// Calls f, logging any exception that escapes it as the engine does for component callbacks.
template <class F>
void CallGuarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    LogEscapedException(&e);
  } catch (...) {
    LogEscapedException(nullptr);
  }
}
