/*
 * Keeps parked messages by id beside a running byte total for each web view, and changes both
 * within the same call so that a total matches the bodies still held. Nothing here takes a lock,
 * so callers must serialise access.
 */
#include "host/pending_channel_data.h"

namespace tesvine {
namespace {

std::size_t sizeOf(const PendingChannelData::Body& body) {
  return std::visit([](const auto& held) { return held.size(); }, body);
}

}  // namespace

bool PendingChannelData::park(std::uint32_t id, PendingChannelMessage message, std::size_t limit) {
  // An identifier reused after the counter wrapped replaces what is still under it.
  if (auto old = entries_.find(id); old != entries_.end()) erase(old);
  const std::size_t size = sizeOf(message.body);
  const std::size_t waiting = waitingBytes(message.webviewLabel);
  // Testing `size` first keeps `limit - size` from wrapping around. With a limit of 100 and 70
  // waiting, 30 bytes just fit (70 > 70 is false) and 31 are refused (70 > 69).
  if (size > limit || waiting > limit - size) return false;
  waiting_[message.webviewLabel] = waiting + size;
  entries_.emplace(id, std::move(message));
  return true;
}

std::optional<PendingChannelData::Body> PendingChannelData::take(std::uint32_t id,
                                                                 std::string_view webviewLabel) {
  const auto found = entries_.find(id);
  if (found == entries_.end() || found->second.webviewLabel != webviewLabel) return std::nullopt;
  // Counted off before the move, which would leave the body without a dependable size.
  uncount(found->second.webviewLabel, sizeOf(found->second.body));
  Body body = std::move(found->second.body);
  entries_.erase(found);
  return body;
}

void PendingChannelData::drop(std::uint32_t id) {
  if (auto found = entries_.find(id); found != entries_.end()) erase(found);
}

void PendingChannelData::forget(std::string_view webviewLabel) {
  // The web view's total is erased whole below, so entries need no uncounting one by one.
  std::erase_if(entries_,
                [&](const auto& entry) { return entry.second.webviewLabel == webviewLabel; });
  if (auto waiting = waiting_.find(std::string(webviewLabel)); waiting != waiting_.end()) {
    waiting_.erase(waiting);
  }
}

std::size_t PendingChannelData::waitingBytes(std::string_view webviewLabel) const {
  const auto found = waiting_.find(std::string(webviewLabel));
  return found == waiting_.end() ? 0 : found->second;
}

void PendingChannelData::erase(
    std::unordered_map<std::uint32_t, PendingChannelMessage>::iterator entry) {
  uncount(entry->second.webviewLabel, sizeOf(entry->second.body));
  entries_.erase(entry);
}

void PendingChannelData::uncount(const std::string& webviewLabel, std::size_t size) {
  if (auto waiting = waiting_.find(webviewLabel); waiting != waiting_.end()) {
    waiting->second -= size;
    if (waiting->second == 0) waiting_.erase(waiting);
  }
}

}  // namespace tesvine
