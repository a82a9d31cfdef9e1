// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's steps that may wait are coroutines: a wait (a pause, a box,
// a question) suspends the game's frames instead of running an event loop
// inside them, and the host resumes them when the wait is over. A host
// without a clock of its own (the headless host) does each wait at once, so
// there the engine runs straight through like plain calls.
#pragma once

#include <array>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace perna {

template <class T = void>
class Task;

namespace task_detail {

// A game makes and ends frames by the thousand: they go back to a free list
// of their size (the thread's own) instead of the heap. Sanitizer builds use
// the heap, so a frame used after its end is still caught there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kFramePool = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kFramePool = false;
#else
inline constexpr bool kFramePool = true;
#endif
#else
inline constexpr bool kFramePool = true;
#endif

inline constexpr std::size_t kFrameGrain = 64;
inline constexpr std::size_t kFrameClasses = 32;  // frames up to 2 KiB
struct FreeFrame {
  FreeFrame* next;
};
inline thread_local std::array<FreeFrame*, kFrameClasses> freeFrames{};

inline void* AllocateFrame(std::size_t size) {
  const std::size_t c = (size + kFrameGrain - 1) / kFrameGrain;
  if (!kFramePool || c >= kFrameClasses) return ::operator new(size);
  if (FreeFrame* f = freeFrames[c]) {
    freeFrames[c] = f->next;
    return f;
  }
  return ::operator new(c* kFrameGrain);
}

inline void ReleaseFrame(void* p, std::size_t size) noexcept {
  const std::size_t c = (size + kFrameGrain - 1) / kFrameGrain;
  if (!kFramePool || c >= kFrameClasses) {
    ::operator delete(p);
    return;
  }
  auto* f = static_cast<FreeFrame*>(p);
  f->next = freeFrames[c];
  freeFrames[c] = f;
}

struct PromiseBase {
  static void* operator new(std::size_t size) { return AllocateFrame(size); }
  static void operator delete(void* p, std::size_t size) noexcept { ReleaseFrame(p, size); }

  std::coroutine_handle<> continuation;
  std::exception_ptr error;

  // Lazy: a task runs when it is awaited or started, so the awaiter is
  // known before the first step.
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      const std::coroutine_handle<> next = h.promise().continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <class T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() noexcept;
  template <class U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};

template <>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object() noexcept;
  void return_void() noexcept {}
};

}  // namespace task_detail

// Owns its coroutine: destroying a task that has not finished destroys its
// frames (and those of the tasks it awaits), running their destructors.
template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = task_detail::Promise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  // An empty Task<> has already ended (a step done without a frame of its
  // own): awaiting it goes straight on.
  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  bool Valid() const { return static_cast<bool>(h_); }
  bool Done() const { return !h_ || h_.done(); }
  // Runs the task up to its first wait that suspends, or to its end.
  void Start() {
    if (h_ && !h_.done()) h_.resume();
  }
  // The result of a finished task; rethrows what escaped it.
  T Result() {
    if constexpr (std::is_void_v<T>) {
      if (!h_) return;
    }
    if (h_.promise().error) std::rethrow_exception(h_.promise().error);
    if constexpr (!std::is_void_v<T>) return std::move(*h_.promise().value);
  }
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }

  // co_await runs the task at once. One that ends without waiting (every
  // step on a host whose waits end as they are asked) returns like a call,
  // and the awaiting coroutine goes on without suspending; one that stops at
  // a wait gets the awaiting coroutine as its continuation, to go back to
  // when it ends.
  auto operator co_await() && noexcept {
    struct Awaiter {
      Task& t;
      bool await_ready() const noexcept { return !t.h_ || t.h_.done(); }
      bool await_suspend(std::coroutine_handle<> awaiting) noexcept {
        t.h_.resume();
        if (t.h_.done()) return false;
        t.h_.promise().continuation = awaiting;
        return true;
      }
      T await_resume() { return t.Result(); }
    };
    return Awaiter{*this};
  }

 private:
  Handle h_;
};

namespace task_detail {
template <class T>
Task<T> Promise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace task_detail

// Runs a task to its end on a host that never suspends (the headless host,
// tests). Returns false if it stopped without ending: only a quit does that.
template <class T>
bool Finish(Task<T>& t) {
  t.Start();
  if (!t.Done()) return false;
  t.Result();
  return true;
}
template <class T>
bool Finish(Task<T>&& t) {
  return Finish(t);
}

// The value of a task run to its end on such a host (a question's answer).
template <class T>
T FinishWith(Task<T>&& t) {
  t.Start();
  if (!t.Done()) throw std::logic_error("a task stopped at a wait of a host that never suspends");
  return t.Result();
}

}  // namespace perna
