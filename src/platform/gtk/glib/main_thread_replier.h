#pragma once
// A MessageReplier around one pending engine reply, which is answered on the main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/gtk_event_loop.h"
#include "platform/native_web_view.h"

namespace tesvine::platform::gtk {

// `Pending` is made from (loop, handle) and has answer(const std::string&), main thread only,
// and where it can carry bytes answerWithBytes(const std::string&, std::vector<uint8_t>).
// A call from another thread posts the answer there.
template <typename Pending, typename Handle>
MessageReplier makeMainThreadReplier(GtkEventLoop& loop, Handle handle) {
  auto pending = std::make_shared<Pending>(loop, handle);
  MessageReplier replier([pending, &loop](std::string text) {
    loop.runOnMainThread([pending, text = std::move(text)] { pending->answer(text); });
  });
  if constexpr (requires(std::vector<std::uint8_t> bytes) {
                  pending->answerWithBytes(std::string(), std::move(bytes));
                }) {
    replier.withBytes = [pending, &loop](std::string text, std::vector<std::uint8_t> bytes) {
      loop.runOnMainThread([pending, text = std::move(text), bytes = std::move(bytes)]() mutable {
        pending->answerWithBytes(text, std::move(bytes));
      });
    };
  }
  return replier;
}

}  // namespace tesvine::platform::gtk
