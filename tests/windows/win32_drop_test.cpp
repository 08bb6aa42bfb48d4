#include <windows.h>
// After windows.h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_drop_data.h"
#include "platform/windows/file_drop_target.h"
#include "platform/windows/win32_native_window.h"
#include "win32_test_support.h"

namespace tesvine::platform::windows {
namespace {

using testing::backend;
using testing::FileData;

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
