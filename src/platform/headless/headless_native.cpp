#include "platform/headless/headless_native.h"

#include "platform/document_origin.h"

namespace tesvine::platform::headless {

FrameExtents HeadlessWindow::frame() const {
  if (!record_->description.decorations) return {};
  return screens_.decoratedFrame(record_->description.scaleFactor);
}

PhysicalPosition HeadlessWindow::outerPosition() const {
  return record_->description.outerPosition.value_or(PhysicalPosition{});
}

PhysicalPosition HeadlessWindow::innerPosition() const {
  const PhysicalPosition outer = outerPosition();
  const FrameExtents extents = frame();
  return {outer.x + extents.left, outer.y + extents.top};
}

// With extents of 1 left, 1 right, 30 top and 1 bottom, an 800x600 inner size gives 802x631.
PhysicalSize HeadlessWindow::outerSize() const {
  const PhysicalSize inner = innerSize();
  const FrameExtents extents = frame();
  return {inner.width + static_cast<std::uint32_t>(extents.left + extents.right),
          inner.height + static_cast<std::uint32_t>(extents.top + extents.bottom)};
}

Theme HeadlessWindow::theme() const {
  return record_->description.theme.value_or(screens_.systemTheme());
}

WindowStates HeadlessWindow::states() const {
  const WindowDescription& d = record_->description;
  WindowStates states;
  states.fullscreen = d.fullscreen;
  states.minimized = record_->minimized;
  states.maximized = d.maximized;
  states.focused = record_->focused;
  states.decorated = d.decorations;
  states.resizable = d.resizable;
  states.maximizable = d.maximizable;
  states.minimizable = d.minimizable;
  states.closable = d.closable;
  states.visible = record_->visible;
  states.enabled = record_->enabled;
  states.alwaysOnTop = d.alwaysOnTop;
  return states;
}

// The window's centre decides the monitor: an outer size of 802x631 at (100, 50) asks for the one
// at (501, 365).
std::optional<MonitorInfo> HeadlessWindow::currentMonitor() const {
  const PhysicalPosition outer = outerPosition();
  const PhysicalSize size = outerSize();
  return screens_.monitorAt({outer.x + static_cast<std::int32_t>(size.width / 2),
                             outer.y + static_cast<std::int32_t>(size.height / 2)});
}

void HeadlessWindow::requestClose() {
  // Copied: the handler may release this window.
  std::shared_ptr<WindowRecord> record = record_;
  // A handler that returns false keeps the window open; without a handler it closes. destroy()
  // skips this question.
  auto handler = record->events.closeRequested;
  if (handler && !handler()) return;
  destroyWindowRecord(*record);
}

void HeadlessWindow::hide() {
  record_->visible = false;
  ++record_->hideCalls;
}

void HeadlessWindow::destroy() {
  destroyWindowRecord(*record_);
}

void HeadlessWebView::evaluate(const std::string& script, const std::string& documentUrl) {
  if (!onMainThread_()) ++record_->evaluatedOffMainThread;
  if (!sameOrigin(record_->currentUrl, documentUrl)) {
    record_->evaluatedElsewhere.push_back(script);
    return;
  }
  record_->evaluated.push_back(script);
}

void destroyWindowRecord(WindowRecord& record) {
  // Cleared before the handler runs, so a destroy from inside the handler returns here and the
  // core hears of it once.
  if (!record.alive) return;
  record.alive = false;
  record.visible = false;
  for (auto& webview : record.webviews) webview->alive = false;
  // Copied: the handler may release the native window and with it this record's owner.
  auto destroyed = record.events.destroyed;
  if (destroyed) destroyed();
}

}  // namespace tesvine::platform::headless
