#pragma once
// Host objects (images, menus, menu items) handed to the page under a number. The page
// names them in later calls and releases them through the resources group.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "host/guarded.h"
#include "platform/operating_system.h"

namespace tesvine {

using ResourceId = std::uint32_t;

class Resource {
 public:
  virtual ~Resource() = default;
  // Runs when the object leaves its table (closed by the page, or the table cleared). The
  // object itself may live on where something else still holds it (an item in a menu), so
  // this is where it lets go of what only the table's entry stood for. Runs with no table
  // lock held.
  virtual void release() {}
};

class ResourceTable {
 public:
  // Numbers are drawn from the secure random source, not counted, so that a page cannot
  // guess the numbers of objects it was never given; a number in use is drawn again.
  ResourceId insert(std::shared_ptr<Resource> resource, platform::OperatingSystem& system) {
    ResourceId id = system.secureRandomU32();
    while (entries_.contains(id)) id = system.secureRandomU32();
    numbers_[resource.get()] = id;
    entries_.emplace(id, std::move(resource));
    return id;
  }
  // Replaces any object already kept under `id`, without its release step.
  void add(ResourceId id, std::shared_ptr<Resource> resource) {
    if (auto old = entries_.find(id); old != entries_.end()) forget(old->second.get(), id);
    numbers_[resource.get()] = id;
    entries_[id] = std::move(resource);
  }
  std::shared_ptr<Resource> get(ResourceId id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second;
  }
  // The number under which `resource` is kept, if it is.
  std::optional<ResourceId> find(const Resource* resource) const {
    auto it = numbers_.find(resource);
    if (it == numbers_.end()) return std::nullopt;
    return it->second;
  }
  // Removes the entry; the caller runs its release step once the lock is let go.
  std::shared_ptr<Resource> take(ResourceId id) {
    auto node = entries_.extract(id);
    if (node.empty()) return nullptr;
    forget(node.mapped().get(), id);
    return std::move(node.mapped());
  }
  // Empties the table; the caller runs each release step once the lock is let go.
  std::vector<std::shared_ptr<Resource>> takeAll() {
    std::vector<std::shared_ptr<Resource>> all;
    all.reserve(entries_.size());
    for (auto& [id, resource] : entries_) all.push_back(std::move(resource));
    entries_.clear();
    numbers_.clear();
    return all;
  }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

 private:
  // An object kept under two numbers is found under the latest one.
  void forget(const Resource* resource, ResourceId id) {
    if (auto it = numbers_.find(resource); it != numbers_.end() && it->second == id) {
      numbers_.erase(it);
    }
  }

  std::unordered_map<ResourceId, std::shared_ptr<Resource>> entries_;
  // The number of each object, so that answering objects stays linear in their count.
  std::unordered_map<const Resource*, ResourceId> numbers_;
};

// One table behind its own lock, shared so that a command can keep using a web view's or a
// window's table without holding the registry's lock.
using SharedResourceTable = std::shared_ptr<Guarded<ResourceTable>>;

inline SharedResourceTable makeResourceTable() {
  return std::make_shared<Guarded<ResourceTable>>();
}

// Empties the table and runs every release step after the lock is let go.
inline void clearResourceTable(Guarded<ResourceTable>& table) {
  std::vector<std::shared_ptr<Resource>> released = table.lock()->takeAll();
  for (const auto& resource : released) resource->release();
}

}  // namespace tesvine
