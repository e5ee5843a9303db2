#pragma once
// Task: a stepped task as a C++20 coroutine, resumed once per frame on the main loop by its component.
//
//   Task Blink() {
//     co_await WaitSeconds{0.5};      // game seconds
//     co_await NextFrame{};
//     co_await WaitUntil{[&] { return ready; }};
//     co_await OtherTask();           // runs the sub-task to its end
//   }
//   StartTask(Blink());
//
// A task runs at once up to its first wait, like an engine's coroutine, and then belongs to its component:
// it stops when the component is destroyed, when its object is deactivated, or on StopTask/StopAllTasks.
// An exception that escapes a task is logged as an exception and ends that task.
#include <coroutine>
#include <functional>
#include <memory>

class Task {
 public:
  struct promise_type {
    std::function<bool()> ready;  // what the task waits for; empty when it may run
    std::shared_ptr<bool> finished = std::make_shared<bool>(false);
    std::weak_ptr<bool> parentAlive;  // a sub-task ends with its parent
    bool hasParent = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    class Component* owner = nullptr;

    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      *finished = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
  Task& operator=(Task&& o) noexcept;
  Task(const Task&) = delete;
  ~Task();

  Handle Release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

  // co_await on a Task runs it as a sub-task of the awaiting one.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> parent) {
    AwaitFrom(parent.promise());
  }
  void await_resume() const noexcept {}

 private:
  void AwaitFrom(promise_type& parent);
  Handle handle_ = nullptr;
};

// Resumes in the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Task::promise_type> h) const;
  void await_resume() const noexcept {}
};

// Resumes in the first frame whose game time is at least `seconds` later.
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Task::promise_type> h) const;
  void await_resume() const noexcept {}
};

// Resumes in the first frame whose real time (realtimeSinceStartup) is at least `seconds` later.
struct WaitRealSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Task::promise_type> h) const;
  void await_resume() const noexcept {}
};

// Resumes in the first frame in which the predicate holds (checked once per frame, from the next one).
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Task::promise_type> h) const { h.promise().ready = predicate; }
  void await_resume() const noexcept {}
};

struct TaskHandle {
  std::weak_ptr<bool> alive;
  bool running() const { return !alive.expired() && *alive.lock(); }
};
