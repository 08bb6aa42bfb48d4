#include "platform/headless/headless_native.h"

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

PhysicalSize HeadlessWindow::outerSize() const {
  const PhysicalSize inner = innerSize();
  const FrameExtents extents = frame();
  return {inner.width + static_cast<std::uint32_t>(extents.left + extents.right),
          inner.height + static_cast<std::uint32_t>(extents.top + extents.bottom)};
}

Theme HeadlessWindow::theme() const {
  return record_->description.theme.value_or(screens_.systemTheme());
}

void HeadlessWindow::hide() {
  record_->visible = false;
  ++record_->hideCalls;
}

void HeadlessWindow::destroy() {
  destroyWindowRecord(*record_);
}

void HeadlessWebView::evaluate(const std::string& script) {
  if (!onMainThread_()) ++record_->evaluatedOffMainThread;
  record_->evaluated.push_back(script);
}

void destroyWindowRecord(WindowRecord& record) {
  if (!record.alive) return;
  record.alive = false;
  record.visible = false;
  for (auto& webview : record.webviews) webview->alive = false;
  // Copied: the handler may release the native window and with it this record's owner.
  auto destroyed = record.events.destroyed;
  if (destroyed) destroyed();
}

}  // namespace tesvine::platform::headless
