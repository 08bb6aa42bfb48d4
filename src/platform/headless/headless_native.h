#pragma once
// Native window and web view of the in-process backend: they keep their state in records.

#include <functional>
#include <memory>

#include "platform/headless/headless_records.h"
#include "platform/screens.h"

namespace tesvine::platform::headless {

// Shares ownership of its record but only refers to the screens, which must outlive the window.
class HeadlessWindow : public NativeWindow {
 public:
  HeadlessWindow(std::shared_ptr<WindowRecord> record, const Screens& screens)
      : record_(std::move(record)), screens_(screens) {}
  // Doesn't run the destroyed handler; that takes destroy() or an accepted close request.
  ~HeadlessWindow() override { record_->released = true; }

  std::string title() const override { return record_->description.title; }
  PhysicalPosition innerPosition() const override;
  PhysicalPosition outerPosition() const override;
  PhysicalSize innerSize() const override { return record_->description.innerSize; }
  PhysicalSize outerSize() const override;
  double scaleFactor() const override { return record_->description.scaleFactor; }
  bool isVisible() const override { return record_->visible; }
  bool isMaximized() const override { return record_->description.maximized; }
  Theme theme() const override;
  WindowStates states() const override;
  std::optional<MonitorInfo> currentMonitor() const override;

  void setIcon(const RgbaImage& icon) override { record_->icon = icon; }
  void show() override { record_->visible = true; }
  void hide() override;
  // Changes the flag alone: the stored size and position stay as they were, as with fullscreen.
  void maximize() override { record_->description.maximized = true; }
  void unmaximize() override { record_->description.maximized = false; }
  void minimize() override { record_->minimized = true; }
  void unminimize() override { record_->minimized = false; }
  void focus() override { record_->focused = true; }
  void setTitle(const std::string& title) override { record_->description.title = title; }
  // Stored as given, without clamping to the minimum and maximum sizes below.
  void setInnerSize(PhysicalSize size) override { record_->description.innerSize = size; }
  void setMinInnerSize(std::optional<PhysicalSize> size) override {
    record_->description.minInnerSize = size;
  }
  void setMaxInnerSize(std::optional<PhysicalSize> size) override {
    record_->description.maxInnerSize = size;
  }
  void setOuterPosition(PhysicalPosition position) override {
    record_->description.outerPosition = position;
  }
  void setFullscreen(bool on) override { record_->description.fullscreen = on; }
  void setAlwaysOnTop(bool on) override { record_->description.alwaysOnTop = on; }
  void setDecorations(bool on) override { record_->description.decorations = on; }
  void setResizable(bool on) override { record_->description.resizable = on; }
  void requestClose() override;
  void destroy() override;

  // Lets the other headless parts reach the state; the menus read the window's label through it.
  const std::shared_ptr<WindowRecord>& record() const { return record_; }

 private:
  FrameExtents frame() const;

  std::shared_ptr<WindowRecord> record_;
  const Screens& screens_;
};

class HeadlessWebView : public NativeWebView {
 public:
  HeadlessWebView(std::shared_ptr<WebViewRecord> record, std::shared_ptr<WindowRecord> window,
                  std::function<bool()> onMainThread)
      : record_(std::move(record)),
        window_(std::move(window)),
        onMainThread_(std::move(onMainThread)) {}
  ~HeadlessWebView() override { record_->released = true; }

  void evaluate(const std::string& script, const std::string& documentUrl) override;
  std::string url() const override { return record_->currentUrl; }
  PhysicalPosition position() const override { return {}; }
  PhysicalSize size() const override { return window_->description.innerSize; }

 private:
  std::shared_ptr<WebViewRecord> record_;
  std::shared_ptr<WindowRecord> window_;
  // Asked on each evaluate call, on the calling thread, and called unchecked, so it must not be
  // empty.
  std::function<bool()> onMainThread_;
};

// Marks the window and its web views destroyed and tells the core, once.
void destroyWindowRecord(WindowRecord& record);

}  // namespace tesvine::platform::headless
