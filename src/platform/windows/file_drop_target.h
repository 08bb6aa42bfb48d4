#pragma once
// Takes drags that carry files away from the web view, so the page never sees a file drop,
// and reports them to the host instead: enter with the full paths, over, drop with the paths,
// or leave, at client positions in physical pixels. A drag without files is refused and not
// reported.

#include <windows.h>
// After windows.h.
#include <ole2.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/native_web_view.h"

namespace tesvine::platform::windows {

class FileDropTarget final : public IDropTarget {
 public:
  using Reporter = std::function<void(const DragEvent&)>;

  // Positions are reported in the client area of `window`.
  FileDropTarget(HWND window, Reporter report);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                 DWORD* effect) override;

  // The full paths of the file-drop format, or none when the data holds no files.
  static std::vector<std::string> droppedPaths(IDataObject* data);

 private:
  ~FileDropTarget() = default;
  void report(DragEvent::Kind kind, POINTL point, std::vector<std::string> paths);

  std::atomic<ULONG> references_{1};
  HWND window_;
  Reporter report_;
  bool carriesFiles_ = false;
};

// The file drop target installed on a window and every child window it has now (the web
// engine's own targets are replaced); revoked again when this goes.
class FileDrops {
 public:
  FileDrops(HWND window, FileDropTarget::Reporter report);
  ~FileDrops();
  FileDrops(const FileDrops&) = delete;
  FileDrops& operator=(const FileDrops&) = delete;

  FileDropTarget* target() const { return target_; }

 private:
  FileDropTarget* target_;
  std::vector<HWND> registered_;
};

}  // namespace tesvine::platform::windows
