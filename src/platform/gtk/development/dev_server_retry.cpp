#include "platform/gtk/development/dev_server_retry.h"

#include <cstdio>

namespace tesvine::platform::gtk {
namespace {

constexpr guint kRetryMilliseconds = 1000;

void say(const char* format, const std::string& uri) {
  std::fprintf(stderr, format, uri.c_str());
  std::fflush(stderr);
}

}  // namespace

DevServerRetry::DevServerRetry(WebKitWebView* view) : view_(view) {
  signals_.connect<signal::LoadFailed>(view_, &DevServerRetry::onLoadFailed, this);
  signals_.connect<signal::LoadChanged>(view_, &DevServerRetry::onLoadChanged, this);
}

DevServerRetry::~DevServerRetry() {
  if (timer_ != 0) g_source_remove(timer_);
}

void DevServerRetry::stop() {
  retrying_.clear();
  if (timer_ != 0) g_source_remove(timer_);
  timer_ = 0;
}

gboolean DevServerRetry::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                      gpointer data) {
  auto* self = static_cast<DevServerRetry*>(data);
  if (!uri || !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED)) return FALSE;
  const bool first = self->retrying_.empty() || self->retrying_ != uri;
  if (first) {
    self->retrying_ = uri;
    say("the development server at %s refuses connections; trying again every second\n",
        self->retrying_);
  }
  self->failedSinceAttempt_ = true;
  if (self->timer_ == 0) {
    self->timer_ = g_timeout_add(kRetryMilliseconds, &DevServerRetry::onTimer, self);
  }
  // The engine's error page says what is wrong the first time; later refusals leave it be.
  return first ? FALSE : TRUE;
}

gboolean DevServerRetry::onTimer(gpointer data) {
  auto* self = static_cast<DevServerRetry*>(data);
  self->timer_ = 0;
  if (self->retrying_.empty()) return G_SOURCE_REMOVE;
  self->failedSinceAttempt_ = false;
  webkit_web_view_load_uri(self->view_, self->retrying_.c_str());
  return G_SOURCE_REMOVE;
}

void DevServerRetry::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<DevServerRetry*>(data);
  if (self->retrying_.empty()) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (event == WEBKIT_LOAD_STARTED && (!uri || self->retrying_ != uri)) {
    self->stop();
    return;
  }
  // A finished load with no refusal since the last attempt is the page itself (the error
  // page after a refusal finishes too, but with the refusal before it).
  if (event == WEBKIT_LOAD_FINISHED && !self->failedSinceAttempt_ && self->timer_ == 0) {
    const std::string loaded = self->retrying_;
    self->stop();
    say("the development server at %s answers; the page is loaded\n", loaded);
  }
}

}  // namespace tesvine::platform::gtk
