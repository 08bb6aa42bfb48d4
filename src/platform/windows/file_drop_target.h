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

// The file drop target installed on a window and on every window inside it, those it has now
// and those made later (the web engine makes its input windows when it likes, each with a
// target of its own, which is replaced); revoked again when this goes.
//
// A new child is caught by the WM_PARENTNOTIFY its creation sends to the window it is made in.
// OLE gives a drag to the first registered target found from the window under the cursor up
// through its parents, so the window itself holds the target too: a child window of another
// process (whose targets this process cannot register) that has none of its own hands the
// drag on to it.
class FileDrops {
 public:
  FileDrops(HWND window, FileDropTarget::Reporter report);
  ~FileDrops();
  FileDrops(const FileDrops&) = delete;
  FileDrops& operator=(const FileDrops&) = delete;

  FileDropTarget* target() const { return target_; }

 private:
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR data);
  // Registers on `window` and the windows inside it that do not have this target yet.
  void cover(HWND window);
  void uncover(HWND window);

  HWND window_;
  FileDropTarget* target_;
  std::vector<HWND> registered_;
  bool following_ = false;
};

}  // namespace tesvine::platform::windows
