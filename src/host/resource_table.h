#pragma once
// Host objects (images, menus, menu items) handed to the page under a number. The page
// names them in later calls and releases them through the resources group.

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace tesvine {

using ResourceId = std::uint32_t;

class Resource {
 public:
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  // Replaces any object already kept under `id`.
  void add(ResourceId id, std::shared_ptr<Resource> resource) {
    entries_[id] = std::move(resource);
  }
  std::shared_ptr<Resource> get(ResourceId id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second;
  }
  std::shared_ptr<Resource> take(ResourceId id) {
    auto node = entries_.extract(id);
    return node.empty() ? nullptr : std::move(node.mapped());
  }
  void clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

 private:
  std::unordered_map<ResourceId, std::shared_ptr<Resource>> entries_;
};

}  // namespace tesvine
