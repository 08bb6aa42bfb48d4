#pragma once
// A value behind its own mutex. A holder that leaves by an exception may have left the
// value half-changed, so the lock counts as broken from then on: every later attempt to
// take it throws instead of handing out a value nobody can trust.

#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace tesvine {

class BrokenLockError : public std::runtime_error {
 public:
  BrokenLockError() : std::runtime_error("a lock was broken by a failure while it was held") {}
};

template <typename T>
class Guarded {
 public:
  class Guard {
   public:
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() {
      if (std::uncaught_exceptions() > exceptionsAtEntry_) owner_.broken_.store(true);
    }

    T& operator*() const { return owner_.value_; }
    T* operator->() const { return &owner_.value_; }

   private:
    friend class Guarded;
    explicit Guard(Guarded& owner)
        : owner_(owner), lock_(owner.mutex_), exceptionsAtEntry_(std::uncaught_exceptions()) {
      if (owner_.broken_.load()) throw BrokenLockError();
    }

    Guarded& owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptionsAtEntry_;
  };

  template <typename... Args>
  explicit Guarded(Args&&... args) : value_(std::forward<Args>(args)...) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // Throws BrokenLockError when an earlier holder failed.
  Guard lock() { return Guard(*this); }

  // Runs `action` with the value while holding the lock and returns what it returns.
  template <typename Action>
  decltype(auto) with(Action&& action) {
    Guard guard(*this);
    return std::forward<Action>(action)(*guard);
  }

  bool broken() const { return broken_.load(); }

 private:
  std::mutex mutex_;
  std::atomic<bool> broken_{false};
  T value_;
};

}  // namespace tesvine
