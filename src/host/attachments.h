#pragma once
// State that a layer above the host keeps for as long as the application state lives,
// without the host knowing its type: one object per type, made on first use.

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace tesvine {

class Attachments {
 public:
  // Thread-safe. T must be default-constructible; the object lives until the owner goes.
  template <typename T>
  T& get() {
    std::lock_guard lock(mutex_);
    std::shared_ptr<void>& slot = objects_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
};

}  // namespace tesvine
