#pragma once
// Owning handles for what GLib, GTK and the engine hand over, so every early return releases
// what it took and no release is written out by hand.

#include <glib-object.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

namespace tesvine::platform::gtk {

// The release function of each non-GObject kind the backend owns.
template <typename T>
struct GlibRelease;
template <>
struct GlibRelease<char> {  // g_malloc'ed strings
  static void release(char* text) { g_free(text); }
};
template <>
struct GlibRelease<char*> {  // NULL-terminated string arrays
  static void release(char** texts) { g_strfreev(texts); }
};
template <>
struct GlibRelease<GError> {
  static void release(GError* error) { g_error_free(error); }
};
template <>
struct GlibRelease<GBytes> {
  static void release(GBytes* bytes) { g_bytes_unref(bytes); }
};
template <>
struct GlibRelease<GSource> {
  static void release(GSource* source) { g_source_unref(source); }
};
template <>
struct GlibRelease<GMainLoop> {
  static void release(GMainLoop* loop) { g_main_loop_unref(loop); }
};
template <>
struct GlibRelease<GSettingsSchema> {
  static void release(GSettingsSchema* schema) { g_settings_schema_unref(schema); }
};
template <>
struct GlibRelease<SoupMessageHeaders> {
  static void release(SoupMessageHeaders* headers) { soup_message_headers_unref(headers); }
};
template <>
struct GlibRelease<WebKitUserScript> {
  static void release(WebKitUserScript* script) { webkit_user_script_unref(script); }
};

template <typename T>
struct GlibDeleter {
  void operator()(T* owned) const { GlibRelease<T>::release(owned); }
};

// Sole owner of one non-GObject value; a kind without a GlibRelease entry does not compile.
template <typename T>
using GOwned = std::unique_ptr<T, GlibDeleter<T>>;

// Holds one strong reference to a GObject and drops it on destruction.
template <typename T>
class GObjectRef {
 public:
  GObjectRef() = default;
  // Takes over a reference the caller already owns (a "transfer full" return value).
  static GObjectRef adopt(T* object) {
    GObjectRef ref;
    ref.object_ = object;
    return ref;
  }
  // Takes a new reference of its own.
  static GObjectRef retain(T* object) {
    if (object) g_object_ref(object);
    return adopt(object);
  }

  GObjectRef(const GObjectRef& other) : object_(other.object_) {
    if (object_) g_object_ref(object_);
  }
  GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectRef& operator=(GObjectRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectRef() {
    if (object_) g_object_unref(object_);
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Gives the reference up to the caller, who must drop it.
  [[nodiscard]] T* release() { return std::exchange(object_, nullptr); }

 private:
  T* object_ = nullptr;
};

}  // namespace tesvine::platform::gtk
