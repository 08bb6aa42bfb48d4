#pragma once
// What the in-process backend remembers about the windows and web views the core made.
// Records outlive the native objects, so tests can inspect them after a window is gone.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/native_web_view.h"
#include "platform/native_window.h"

namespace tesvine::platform::headless {

struct WebViewRecord;

struct WindowRecord {
  WindowDescription description;
  WindowEvents events;
  bool alive = true;      // not destroyed yet
  bool released = false;  // the core let go of the native object
  bool visible = false;
  bool minimized = false;
  bool focused = false;
  bool enabled = true;
  std::optional<RgbaImage> icon;
  int hideCalls = 0;
  std::vector<std::shared_ptr<WebViewRecord>> webviews;
};

struct WebViewRecord {
  std::string windowLabel;
  WebViewDescription description;
  WebViewEvents events;
  std::string currentUrl;
  bool alive = true;
  bool released = false;
  std::vector<std::string> evaluated;  // scripts, in the order the core ran them
  // Scripts meant for a document of another origin than the one shown: they never ran.
  std::vector<std::string> evaluatedElsewhere;
  int evaluatedOffMainThread = 0;  // evaluate calls that broke the main-thread rule
};

// The answer to one scheme request. The core must answer once, on the main thread.
struct SchemeAnswer {
  int answers = 0;
  int answersOffMainThread = 0;
  std::optional<HttpResponse> response;  // the first answer
};

}  // namespace tesvine::platform::headless
