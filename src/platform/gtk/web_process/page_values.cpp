#include "platform/gtk/web_process/page_values.h"

#include <cstring>
#include <utility>
#include <vector>

namespace tesvine::platform::gtk::web_process {

JSGlobalContextRef pageWorldOf(WebKitFrame* frame) {
  // The object interface has no way from its context to the engine's, which this is.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  return webkit_frame_get_javascript_global_context(frame);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

HeldObject::HeldObject(JSContextRef context, JSObjectRef object) {
  if (!context || !object) return;
  context_ = JSGlobalContextRetain(JSContextGetGlobalContext(context));
  object_ = object;
  JSValueProtect(context_, object_);
}

HeldObject HeldObject::share() const {
  return HeldObject(context_, object_);
}

HeldObject::HeldObject(HeldObject&& other) noexcept
    : context_(std::exchange(other.context_, nullptr)),
      object_(std::exchange(other.object_, nullptr)) {}

HeldObject& HeldObject::operator=(HeldObject&& other) noexcept {
  if (this == &other) return *this;
  reset();
  context_ = std::exchange(other.context_, nullptr);
  object_ = std::exchange(other.object_, nullptr);
  return *this;
}

void HeldObject::reset() {
  if (object_) JSValueUnprotect(context_, object_);
  if (context_) JSGlobalContextRelease(context_);
  object_ = nullptr;
  context_ = nullptr;
}

namespace {

// UTF-16 of UTF-8 that may hold NUL characters; what is not UTF-8 becomes U+FFFD.
std::vector<JSChar> utf16Of(std::string_view text) {
  std::vector<JSChar> out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++at;
      continue;
    }
    const gunichar point =
        g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
    if (point == static_cast<gunichar>(-1) || point == static_cast<gunichar>(-2)) {
      out.push_back(0xFFFD);
      ++at;
      continue;
    }
    at += static_cast<std::size_t>(g_utf8_next_char(text.data() + at) - (text.data() + at));
    if (point < 0x10000) {
      out.push_back(static_cast<JSChar>(point));
    } else {
      out.push_back(static_cast<JSChar>(0xD800 + ((point - 0x10000) >> 10)));
      out.push_back(static_cast<JSChar>(0xDC00 + ((point - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

}  // namespace

JSValueRef newPageString(JSContextRef context, std::string_view text, bool terminated) {
  JSStringRef string = nullptr;
  if (terminated && std::memchr(text.data(), 0, text.size()) == nullptr) {
    string = JSStringCreateWithUTF8CString(text.data());
  } else {
    const std::vector<JSChar> units = utf16Of(text);
    string = JSStringCreateWithCharacters(units.data(), units.size());
  }
  JSValueRef value = JSValueMakeString(context, string);
  JSStringRelease(string);
  return value;
}

// The engine will not wrap memory of ours in a buffer, but it gives out where the bytes of a
// buffer it made are, and they stay there: such a buffer is filled in place, with no copy.
JSObjectRef newPageBuffer(JSContextRef context, std::size_t length, std::uint8_t** data) {
  *data = nullptr;
  JSObjectRef array = JSObjectMakeTypedArray(context, kJSTypedArrayTypeUint8Array, length, nullptr);
  JSObjectRef buffer = array ? JSObjectGetTypedArrayBuffer(context, array, nullptr) : nullptr;
  if (!buffer) return nullptr;
  void* bytes = JSObjectGetArrayBufferBytesPtr(context, buffer, nullptr);
  if (JSObjectGetArrayBufferByteLength(context, buffer, nullptr) != length ||
      (length > 0 && !bytes)) {
    return nullptr;
  }
  *data = static_cast<std::uint8_t*>(bytes);
  return buffer;
}

void appendUtf8(std::string& out, JSStringRef text) {
  const std::size_t start = out.size();
  out.resize(start + JSStringGetMaximumUTF8CStringSize(text));
  // The count includes the NUL written after the text.
  const std::size_t written = JSStringGetUTF8CString(text, out.data() + start, out.size() - start);
  out.resize(start + (written > 0 ? written - 1 : 0));
}

void callPage(const HeldObject& function, const JSValueRef* arguments, std::size_t count) {
  if (!function) return;
  JSObjectCallAsFunction(function.context(), function.get(), nullptr, count, arguments, nullptr);
}

}  // namespace tesvine::platform::gtk::web_process
