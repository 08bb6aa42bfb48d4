#pragma once
// A MessageReplier around one pending engine reply, which is answered on the main thread.

#include <memory>
#include <string>
#include <utility>

#include "platform/gtk/gtk_event_loop.h"
#include "platform/native_web_view.h"

namespace tesvine::platform::gtk {

// `Pending` is made from (loop, handle) and has answer(const std::string&), main thread only.
// A call from another thread posts the answer there.
template <typename Pending, typename Handle>
MessageReplier makeMainThreadReplier(GtkEventLoop& loop, Handle handle) {
  auto pending = std::make_shared<Pending>(loop, handle);
  return [pending, &loop](std::string text) {
    if (loop.isMainThread()) {
      pending->answer(text);
      return;
    }
    (void)loop.post([pending, text = std::move(text)] { pending->answer(text); });
  };
}

}  // namespace tesvine::platform::gtk
