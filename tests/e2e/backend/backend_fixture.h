#pragma once
// Runs the GTK backend on the test's display: one platform and one event loop per test,
// with a deadline that ends a loop which would otherwise wait for ever.

#include <glib.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/gtk/gtk_platform.h"

namespace tesvine::platform::gtk::testing {

class BackendTest : public ::testing::Test {
 protected:
  // Exit code of a loop that hit its deadline.
  static constexpr int kDeadlineCode = 99;

  void SetUp() override {
    platform_ = GtkPlatform::create();
    ASSERT_TRUE(platform_) << "no display: run these tests through run_on_display.py";
  }

  // Runs the loop with `ready` and returns its exit code; kDeadlineCode when it did not end
  // within the deadline.
  int runLoop(std::function<void()> ready, guint deadlineSeconds = 30) {
    guint deadline = g_timeout_add_seconds(
        deadlineSeconds,
        [](gpointer loop) {
          static_cast<EventLoop*>(loop)->exit(kDeadlineCode);
          return G_SOURCE_REMOVE;
        },
        &platform_->eventLoop());
    // The deadline must not outlive this loop, whichever way run() leaves.
    struct RemoveDeadline {
      guint id;
      ~RemoveDeadline() {
        if (GSource* source = g_main_context_find_source_by_id(nullptr, id)) {
          g_source_destroy(source);
        }
      }
    } remove{deadline};
    return platform_->eventLoop().run(std::move(ready));
  }

  void exitLoop(int code = 0) { platform_->eventLoop().exit(code); }

  std::unique_ptr<GtkPlatform> platform_;
};

// A page of the test's own "tvtest" scheme: tvtest://localhost/<path>.
inline std::string pageUrl(const std::string& path) {
  return "tvtest://localhost/" + path;
}

inline HttpResponse htmlResponse(const std::string& html) {
  HttpResponse response;
  response.headers.push_back({"Content-Type", "text/html"});
  response.body.assign(html.begin(), html.end());
  return response;
}

// Answers requests from a table of pages by their whole URL (404 otherwise).
inline void servePagesByUrl(const std::map<std::string, std::string>& pages,
                            const HttpRequest& request, const HttpResponder& respond) {
  auto page = pages.find(request.url);
  if (page == pages.end()) {
    HttpResponse missing;
    missing.status = 404;
    respond(std::move(missing));
    return;
  }
  respond(htmlResponse(page->second));
}

// Answers tvtest requests from a table of pages by path (404 otherwise).
inline void servePages(const std::map<std::string, std::string>& pages, const HttpRequest& request,
                       const HttpResponder& respond) {
  std::map<std::string, std::string> byUrl;
  for (const auto& [path, html] : pages) byUrl.emplace(pageUrl(path), html);
  servePagesByUrl(byUrl, request, respond);
}

}  // namespace tesvine::platform::gtk::testing
