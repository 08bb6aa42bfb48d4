/*
 * Caps how many calls, and how many bytes of them, wait for an answer at once. Admitting a call
 * adds it to shared counters and wraps its replier; answering, or dropping every copy of the
 * wrapped replier, takes the call off the counters again.
 */
#include "platform/gtk/direct_call/calls_in_flight.h"

#include <cstdio>
#include <utility>

namespace tesvine::platform::gtk {
namespace {

// One admitted call: it stops counting once answered, or when its last replier goes.
class Admission {
 public:
  Admission(std::shared_ptr<CallsInFlight::State> state, std::size_t bytes)
      : state_(std::move(state)), bytes_(bytes) {
    state_->calls.fetch_add(1);
    state_->bytes.fetch_add(bytes_);
  }
  ~Admission() { end(); }
  Admission(const Admission&) = delete;
  Admission& operator=(const Admission&) = delete;

  void end() {
    // The exchange lets only the first end() subtract, so an answer followed by the destructor
    // does not count down twice.
    if (ended_.exchange(true)) return;
    state_->calls.fetch_sub(1);
    state_->bytes.fetch_sub(bytes_);
  }

 private:
  // Shared, so a replier that outlives the CallsInFlight still has counters to update.
  std::shared_ptr<CallsInFlight::State> state_;
  std::size_t bytes_;
  std::atomic<bool> ended_{false};
};

}  // namespace

CallsInFlight::CallsInFlight(std::size_t mostCalls, std::size_t mostBytes)
    : mostCalls_(mostCalls), mostBytes_(mostBytes) {}

std::optional<MessageReplier> CallsInFlight::admit(MessageReplier replier, std::size_t bytes) {
  // The byte limit is inclusive: with 100 allowed and 80 held, 20 more pass and 21 do not.
  if (state_->calls.load() >= mostCalls_ || state_->bytes.load() + bytes > mostBytes_) {
    if (!refusing_) {
      std::fprintf(stderr,
                   "a web view has %zu calls in flight, holding %zu bytes: calls are refused until "
                   "some are answered (at most %zu calls, %zu bytes)\n",
                   state_->calls.load(), state_->bytes.load(), mostCalls_, mostBytes_);
    }
    refusing_ = true;
    return std::nullopt;
  }
  refusing_ = false;
  // Both closures share this one admission, so the call ends once, whichever of them answers.
  auto admission = std::make_shared<Admission>(state_, bytes);
  MessageReplier admitted([admission, text = std::move(replier.text)](std::string answer) {
    admission->end();
    text(std::move(answer));
  });
  if (replier.withBytes) {
    admitted.withBytes = [admission, withBytes = std::move(replier.withBytes)](
                             std::string text, std::vector<std::uint8_t> raw) {
      admission->end();
      withBytes(std::move(text), std::move(raw));
    };
  }
  return admitted;
}

}  // namespace tesvine::platform::gtk
