#pragma once
// The calls of one web view that the host has taken and not answered yet, on the ways whose
// messages and replies the engine carries: script messages with a reply and the user messages
// of the web-process module. The engine hands the shell every such message it is sent, and a
// compromised web process can send them without end; past the limits a call is refused as it
// arrives, so that the calls a view makes the shell hold stay bounded. (The module's socket
// holds its peer back instead: see DirectCallLimits.)

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>

#include "platform/native_web_view.h"

namespace tesvine::platform::gtk {

class CallsInFlight {
 public:
  // No more than `mostCalls` calls, whose texts hold no more than `mostBytes` together.
  CallsInFlight(std::size_t mostCalls, std::size_t mostBytes);

  // `replier` wrapped so that its call of `bytes` counts until it is answered or goes. None
  // when the call is over the limits: `replier` is dropped, which answers it with no answer,
  // and the first refusal in a row is reported on stderr. Main thread only; the replier it
  // gives may answer from any thread.
  std::optional<MessageReplier> admit(MessageReplier replier, std::size_t bytes);

  std::size_t calls() const { return state_->calls.load(); }

  struct State {
    std::atomic<std::size_t> calls{0};
    std::atomic<std::size_t> bytes{0};
  };

 private:
  std::size_t mostCalls_;
  std::size_t mostBytes_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  bool refusing_ = false;
};

}  // namespace tesvine::platform::gtk
