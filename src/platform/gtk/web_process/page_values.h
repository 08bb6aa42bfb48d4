#pragma once
// Values of a page world that the module makes, holds and calls, through the script engine's
// C interface. The engine's object interface wraps each value that goes in or out in an object
// of its own, looked up in a table, made and let go again: for a small call that cost more than
// all the rest of its way through the module.

#include <JavaScriptCore/JavaScript.h>
#include <webkit2/webkit-web-extension.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tesvine::platform::gtk::web_process {

// The page world of the document `frame` shows now.
JSGlobalContextRef pageWorldOf(WebKitFrame* frame);

// An object of a page world, kept from the collector (and its world with it) while held.
class HeldObject {
 public:
  HeldObject() = default;
  HeldObject(JSContextRef context, JSObjectRef object);
  ~HeldObject() { reset(); }
  HeldObject(const HeldObject&) = delete;
  HeldObject& operator=(const HeldObject&) = delete;
  HeldObject(HeldObject&& other) noexcept;
  HeldObject& operator=(HeldObject&& other) noexcept;

  // Another hold of the same object.
  HeldObject share() const;
  void reset();
  explicit operator bool() const { return object_ != nullptr; }
  JSGlobalContextRef context() const { return context_; }
  JSObjectRef get() const { return object_; }

 private:
  JSGlobalContextRef context_ = nullptr;
  JSObjectRef object_ = nullptr;
};

// A string of `context` holding `text` whole, NUL characters included. `terminated`: a NUL
// follows the text in memory.
JSValueRef newPageString(JSContextRef context, std::string_view text, bool terminated);

// A new ArrayBuffer of `length` bytes in `context`, made by the engine (so it is the engine's
// own memory, which it lets us fill), and where its bytes are. Nothing of the page sees it
// until it is handed over. Null when the engine could not make one.
JSObjectRef newPageBuffer(JSContextRef context, std::size_t length, std::uint8_t** data);

// Appends `text` to `out` as UTF-8 (a lone surrogate as U+FFFD).
void appendUtf8(std::string& out, JSStringRef text);

// Calls `function` in its own world with `arguments`. An exception it throws ends there. Runs
// page script, which may let go of what the caller took `function` from: the caller holds
// what it still needs afterwards.
void callPage(const HeldObject& function, const JSValueRef* arguments, std::size_t count);

}  // namespace tesvine::platform::gtk::web_process
