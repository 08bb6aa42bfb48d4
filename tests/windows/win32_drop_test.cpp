/*
 * Plays the part of OLE in a drag: it calls a window's drop target directly with a made-up data
 * object and compares the reported events. FileData offers paths as CF_HDROP, FileDrops turns them
 * into UTF-8 paths and client positions, and its callback collects the events in a list. The calls
 * follow the order of a real drag, enter, over, then drop or leave, because what is reported on
 * leaving depends on how the drag entered.
 */
#include <windows.h>
// After windows.h.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/windows/file_drop_target.h"
#include "platform/windows/win32_native_window.h"
#include "win32_test_support.h"

namespace tesvine::platform::windows {
namespace {

using testing::backend;

// A data object that offers one format: CF_HDROP with the given paths, or nothing.
class FileData final : public IDataObject {
 public:
  explicit FileData(std::vector<std::wstring> paths) : paths_(std::move(paths)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDataObject)) {
      *object = static_cast<IDataObject*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The objects live on the test's stack, so the counts are constant and Release() deletes
  // nothing.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (paths_.empty() || format->cfFormat != CF_HDROP) return DV_E_FORMATETC;
    std::wstring list;
    // Each path ends with a null and the list with one more: "ab" and "c" become ab\0c\0\0. That
    // is 6 characters or 12 bytes, placed after the 20 bytes of DROPFILES.
    for (const auto& path : paths_) list += path + L'\0';
    list += L'\0';
    const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    // GHND gives movable memory filled with zeros, so the fields of DROPFILES not set below are
    // zero.
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // The offset from the start of the structure to the first path. fWide marks the list as
    // UTF-16.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    // With no release object, the receiver owns the memory and frees it through ReleaseStgMedium.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    // The same condition as in GetData(), so a format reported here can also be fetched.
    return !paths_.empty() && format->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  std::vector<std::wstring> paths_;
};

// No drag can be synthesised under Wine: the test plays the system's part against the target
// that the window registered.
TEST(Win32FileDrops, FilesAreReportedWithFullPathsAndClientPositions) {
  WindowDescription description;
  description.innerSize = {300, 200};
  description.outerPosition = PhysicalPosition{50, 40};
  auto made = backend().createWindow(description, {});
  ASSERT_TRUE(made);
  HWND window = static_cast<Win32NativeWindow&>(**made).handle();

  // Declared before drops, whose callback writes into it, so it outlives the target.
  std::vector<DragEvent> reported;
  FileDrops drops(window, [&](const DragEvent& event) { reported.push_back(event); });
  IDropTarget* target = drops.target();
  // The window's drop target is this one: OLE refuses a second registration.
  EXPECT_EQ(RegisterDragDrop(window, target), DRAGDROP_E_ALREADYREGISTERED);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // OLE passes screen positions, so the client origin is added. The target has to subtract it
  // again to report 10 and 20.
  const POINTL at{origin.x + 10, origin.y + 20};

  FileData files({L"C:\\users\\me\\Documents\\report 2024.pdf", L"D:\\photos\\\x00e9t\x00e9.jpg"});
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  target->DragEnter(&files, 0, at, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  // The effect is input and output: DragEnter() has overwritten the allowed effects with its
  // choice, so they are set again.
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  target->DragOver(0, POINTL{at.x + 5, at.y}, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  target->Drop(&files, 0, at, &effect);

  // The expected paths are UTF-8: the single UTF-16 unit 00E9 becomes the two bytes C3 A9.
  const std::vector<std::string> paths{"C:\\users\\me\\Documents\\report 2024.pdf",
                                       "D:\\photos\\\xc3\xa9t\xc3\xa9.jpg"};
  ASSERT_EQ(reported.size(), 3u);
  EXPECT_EQ(reported[0].kind, DragEvent::Kind::Enter);
  EXPECT_EQ(reported[0].paths, paths);
  EXPECT_EQ(reported[0].x, 10);
  EXPECT_EQ(reported[0].y, 20);
  EXPECT_EQ(reported[1].kind, DragEvent::Kind::Over);
  EXPECT_EQ(reported[1].x, 15);
  EXPECT_EQ(reported[2].kind, DragEvent::Kind::Drop);
  EXPECT_EQ(reported[2].paths, paths);

  // A drag without files is refused and never reported; leaving after files is.
  reported.clear();
  FileData text({});
  target->DragEnter(&text, 0, at, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  // The drag was refused on entry, so its end must stay silent too.
  target->DragLeave();
  EXPECT_TRUE(reported.empty());
  target->DragEnter(&files, 0, at, &effect);
  target->DragLeave();
  // Enter and Leave, without a Drop between them.
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[1].kind, DragEvent::Kind::Leave);
}

}  // namespace
}  // namespace tesvine::platform::windows
