/*
 * Turns OLE's drag callbacks into DragEvent reports and keeps one shared target registered across
 * a window tree. DragEnter reads the paths and sets carriesFiles_, which decides whether the over
 * and leave calls that follow are reported; Drop reads the data afresh. FileDrops covers the tree
 * at construction, then its window subclass adds and removes windows as WM_PARENTNOTIFY announces
 * them. registered_ lists the windows holding the target, so the destructor knows which to revoke.
 */
#include "platform/windows/file_drop_target.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "platform/windows/wide_text.h"

namespace tesvine::platform::windows {

FileDropTarget::FileDropTarget(HWND window, Reporter report)
    : window_(window), report_(std::move(report)) {}

HRESULT STDMETHODCALLTYPE FileDropTarget::QueryInterface(REFIID id, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
    *object = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE FileDropTarget::AddRef() {
  return ++references_;
}

ULONG STDMETHODCALLTYPE FileDropTarget::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  // Returned from the local copy, because the object may already be deleted here.
  return left;
}

std::vector<std::string> FileDropTarget::droppedPaths(IDataObject* data) {
  std::vector<std::string> paths;
  if (!data) return paths;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (data->GetData(&format, &medium) != S_OK) return paths;
  if (auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
    // The index 0xFFFFFFFF asks for the number of files instead of a path.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      const UINT length = DragQueryFileW(drop, i, nullptr, 0);
      // The reported length leaves out the terminator. A 10-character path gives length 10, a
      // buffer of 11 and copied 10, so the resize cuts the terminator off again; a failed copy
      // gives 0 and the path is skipped.
      std::wstring path(length + 1, L'\0');
      const UINT copied = DragQueryFileW(drop, i, path.data(), length + 1);
      path.resize(copied);
      if (!path.empty()) paths.push_back(toUtf8(path));
    }
    GlobalUnlock(medium.hGlobal);
  }
  ReleaseStgMedium(&medium);
  return paths;
}

void FileDropTarget::report(DragEvent::Kind kind, POINTL point, std::vector<std::string> paths) {
  if (!report_) return;
  POINT client{point.x, point.y};
  // OLE gives screen coordinates. The same target also serves the child windows, so the result is
  // relative to window_, whichever child the drag is over.
  ScreenToClient(window_, &client);
  DragEvent event;
  event.kind = kind;
  event.paths = std::move(paths);
  event.x = client.x;
  event.y = client.y;
  report_(event);
}

HRESULT STDMETHODCALLTYPE FileDropTarget::DragEnter(IDataObject* data, DWORD, POINTL point,
                                                    DWORD* effect) {
  std::vector<std::string> paths = droppedPaths(data);
  carriesFiles_ = !paths.empty();
  if (effect) *effect = carriesFiles_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  if (carriesFiles_) report(DragEvent::Kind::Enter, point, std::move(paths));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FileDropTarget::DragOver(DWORD, POINTL point, DWORD* effect) {
  if (effect) *effect = carriesFiles_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  // The paths went out with Enter; repeating them on each move would be waste, so the list is
  // empty here.
  if (carriesFiles_) report(DragEvent::Kind::Over, point, {});
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FileDropTarget::DragLeave() {
  // Leave is reported only after a reported Enter, and carries no position because OLE passes
  // none.
  if (carriesFiles_) {
    carriesFiles_ = false;
    DragEvent event;
    event.kind = DragEvent::Kind::Leave;
    if (report_) report_(event);
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FileDropTarget::Drop(IDataObject* data, DWORD, POINTL point,
                                               DWORD* effect) {
  std::vector<std::string> paths = droppedPaths(data);
  const bool files = !paths.empty();
  // OLE calls Drop in place of DragLeave, so the drag's state has to end here as well.
  carriesFiles_ = false;
  if (effect) *effect = files ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  if (files) report(DragEvent::Kind::Drop, point, std::move(paths));
  return S_OK;
}

namespace {

constexpr UINT_PTR kFollowSubclassId = 0xD50F;

BOOL CALLBACK collectChild(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

}  // namespace

FileDrops::FileDrops(HWND window, FileDropTarget::Reporter report)
    : window_(window), target_(new FileDropTarget(window, std::move(report))) {
  cover(window);
  following_ = SetWindowSubclass(window, &FileDrops::windowProcedure, kFollowSubclassId,
                                 reinterpret_cast<DWORD_PTR>(this)) != FALSE;
}

FileDrops::~FileDrops() {
  // The subclass holds a raw pointer to this object, so it must come off before the object goes,
  // or the next message would use freed memory.
  if (following_ && IsWindow(window_)) {
    RemoveWindowSubclass(window_, &FileDrops::windowProcedure, kFollowSubclassId);
  }
  for (HWND each : registered_) {
    if (IsWindow(each)) RevokeDragDrop(each);
  }
  target_->Release();
}

void FileDrops::cover(HWND window) {
  std::vector<HWND> windows{window};
  // Every descendant: a child's own children notify only that child of their creation.
  EnumChildWindows(window, collectChild, reinterpret_cast<LPARAM>(&windows));
  for (HWND each : windows) {
    if (std::find(registered_.begin(), registered_.end(), each) != registered_.end()) continue;
    // OLE registers no target on another process's window; its drags come up to ours.
    DWORD process = 0;
    GetWindowThreadProcessId(each, &process);
    if (process != GetCurrentProcessId()) continue;
    // RegisterDragDrop refuses a window that already has a target, so an existing one is taken off
    // first. Failure is ignored, as there may be none.
    RevokeDragDrop(each);
    if (RegisterDragDrop(each, target_) == S_OK) registered_.push_back(each);
  }
}

void FileDrops::uncover(HWND window) {
  std::vector<HWND> windows{window};
  EnumChildWindows(window, collectChild, reinterpret_cast<LPARAM>(&windows));
  for (HWND each : windows) {
    // Looked up anew for each window, since erasing from the vector invalidates earlier iterators.
    auto found = std::find(registered_.begin(), registered_.end(), each);
    if (found == registered_.end()) continue;
    // Before the handle is free to name another window.
    RevokeDragDrop(each);
    registered_.erase(found);
  }
}

LRESULT CALLBACK FileDrops::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<FileDrops*>(data);
  // The low word of wParam names the event. lParam is a window handle only for creation and
  // destruction; for mouse clicks it holds coordinates, so child must not be used then.
  if (message == WM_PARENTNOTIFY) {
    const auto child = reinterpret_cast<HWND>(lParam);
    // The whole tree again: windows made inside a child since are announced to that child.
    if (LOWORD(wParam) == WM_CREATE && child) self->cover(window);
    if (LOWORD(wParam) == WM_DESTROY && child) self->uncover(child);
  } else if (message == WM_NCDESTROY) {
    // The last message a window receives: clearing the flag keeps the destructor from removing the
    // subclass a second time.
    self->following_ = false;
    RemoveWindowSubclass(window, &FileDrops::windowProcedure, kFollowSubclassId);
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace tesvine::platform::windows
