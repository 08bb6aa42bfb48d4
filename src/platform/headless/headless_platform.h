#pragma once
// The in-process backend: a deterministic platform for tests. It records what the core asks
// of it and lets tests deliver what a window system and a web engine would.
// Deliveries run the core's handlers on the calling thread: call them on the main thread
// (the thread that made the platform), e.g. from a loop step.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_event_loop.h"
#include "platform/headless/headless_menus.h"
#include "platform/headless/headless_operating_system.h"
#include "platform/headless/headless_records.h"
#include "platform/headless/headless_screens.h"
#include "platform/platform.h"

namespace tesvine::platform::headless {

class HeadlessPlatform : public Platform {
 public:
  HeadlessPlatform();

  // Refuses off the main thread and while failEventLoop holds a text.
  Status openEventLoop() override;
  HeadlessEventLoop& eventLoop() override { return loop_; }
  HeadlessScreens& screens() override { return screens_; }
  OperatingSystem& operatingSystem() override { return *operatingSystem_; }
  HeadlessMenus* menus() override { return &menus_; }
  std::string osName() const override { return osName_; }
  SchemeUrlStyle schemeUrlStyle() const override { return schemeUrlStyle_; }
  std::optional<std::filesystem::path> localDataDirectory() const override {
    return localDataDirectory_;
  }

  // Records the folder; refuses while failFixedRuntime holds a text.
  Status useFixedWebViewRuntime(const std::filesystem::path& folder) override;

  Result<std::unique_ptr<NativeWindow>> createWindow(const WindowDescription& description,
                                                     WindowEvents events) override;
  Result<std::unique_ptr<NativeWebView>> createWebView(NativeWindow& window,
                                                       const WebViewDescription& description,
                                                       WebViewEvents events) override;

  // Set-up. Defaults: "linux", the scheme-localhost form, no local data folder.
  void setOsName(std::string name) { osName_ = std::move(name); }
  void setSchemeUrlStyle(SchemeUrlStyle style) { schemeUrlStyle_ = style; }
  void setLocalDataDirectory(std::optional<std::filesystem::path> folder) {
    localDataDirectory_ = std::move(folder);
  }
  // Tests may stand in for the system (threads that cannot be made, say).
  void setOperatingSystem(OperatingSystem& system) { operatingSystem_ = &system; }
  // Where the backend's own system says a user's folder is (none until set).
  void setKnownFolder(KnownFolder folder, std::optional<std::filesystem::path> path) {
    system_.setKnownFolder(folder, std::move(path));
  }
  void failEventLoop(std::optional<std::string> message) { eventLoopFailure_ = std::move(message); }
  // Whether start-up opened the event loop (the loop itself exists from the start, so that
  // tests can queue steps on it).
  bool eventLoopOpened() const { return eventLoopOpened_; }
  void failFixedRuntime(std::optional<std::string> message) {
    fixedRuntimeFailure_ = std::move(message);
  }
  // The folders start-up named for the web-view runtime, in order.
  const std::vector<std::filesystem::path>& fixedRuntimeFolders() const {
    return fixedRuntimeFolders_;
  }
  // While set, creations fail with the text.
  void failWindowCreation(std::optional<std::string> message) {
    windowFailure_ = std::move(message);
  }
  void failWebViewCreation(std::optional<std::string> message) {
    webviewFailure_ = std::move(message);
  }

  // What the core made, in creation order (destroyed ones included).
  const std::vector<std::shared_ptr<WindowRecord>>& windowRecords() const { return windows_; }
  const std::vector<std::shared_ptr<WebViewRecord>>& webviewRecords() const { return webviews_; }
  // The most recent record with the label; nullptr when there is none.
  std::shared_ptr<WindowRecord> window(const std::string& label) const;
  std::shared_ptr<WebViewRecord> webview(const std::string& label) const;

  // Deliveries to a live web view / window; they return nothing useful when it is gone.
  std::shared_ptr<SchemeAnswer> requestScheme(const std::string& webviewLabel,
                                              const std::string& scheme, HttpRequest request);
  // Both apply the web view's limit on incoming bytes as a real backend does.
  void postMessage(const std::string& webviewLabel, std::string text, std::string documentUrl,
                   bool topDocument = true);
  // A text posted to the message relay's reply handler; the answer goes to `reply`. Like a
  // real engine, a text over the web view's limit arrives without its content.
  void postMessageWithReply(const std::string& webviewLabel, std::string text,
                            MessageReplier reply);
  // Whether the navigation went ahead; the web view's URL follows it and the new document
  // is committed.
  bool navigate(const std::string& webviewLabel, const std::string& url);
  // The page reloaded: a new top document at the same URL.
  void reload(const std::string& webviewLabel);
  // The engine's process of the web view's page ended; no document is shown until the next
  // commit.
  void loseDocument(const std::string& webviewLabel);
  void loadPage(const std::string& webviewLabel, PageLoad stage, const std::string& url);
  void drag(const std::string& webviewLabel, const DragEvent& event);
  // The page called window.close(): the web view goes, its window stays.
  void closeByPage(const std::string& webviewLabel);
  // The user asked to close the window. Returns whether it closed (and was destroyed).
  bool requestClose(const std::string& windowLabel);
  // The window system destroyed the window.
  void destroyWindow(const std::string& windowLabel);

 private:
  std::shared_ptr<WebViewRecord> liveWebView(const std::string& label) const;
  std::shared_ptr<WindowRecord> liveWindow(const std::string& label) const;

  HeadlessEventLoop loop_;
  HeadlessScreens screens_;
  HeadlessMenus menus_;
  std::string osName_ = "linux";
  SchemeUrlStyle schemeUrlStyle_ = SchemeUrlStyle::SchemeLocalhost;
  std::optional<std::filesystem::path> localDataDirectory_;
  HeadlessOperatingSystem system_;
  OperatingSystem* operatingSystem_ = &system_;
  std::optional<std::string> eventLoopFailure_;
  bool eventLoopOpened_ = false;
  std::optional<std::string> fixedRuntimeFailure_;
  std::vector<std::filesystem::path> fixedRuntimeFolders_;
  std::optional<std::string> windowFailure_;
  std::optional<std::string> webviewFailure_;
  std::vector<std::shared_ptr<WindowRecord>> windows_;
  std::vector<std::shared_ptr<WebViewRecord>> webviews_;
};

}  // namespace tesvine::platform::headless
