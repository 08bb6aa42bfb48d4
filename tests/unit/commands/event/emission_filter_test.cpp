/*
 * Checks the matching rules between emissions and listener targets with plain values and no
 * running app. A table pairs each emission with a row of marks, and the test compares every mark
 * with what the filter answers for the listener in the same column. The remaining tests call the
 * target match directly with labels where none belong, and check the separate, narrower rule for
 * which listeners hold a window open.
 */
#include "commands/event/emission_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesvine::commands::event {
namespace {

// Text for failure messages only. The label is added just for kinds that carry one, so a stray
// label on Any or App would not show.
std::string describe(const EventTarget& target) {
  std::string text(targetKindName(target.kind));
  if (kindHasLabel(target.kind)) text += "(" + target.label + ")";
  return text;
}

// Listener targets that every row is checked against, in this order.
const std::vector<EventTarget> kListeners = {
    EventTarget::any(),
    EventTarget::app(),
    EventTarget::anyLabel("main"),
    EventTarget::window("main"),
    EventTarget::webview("main"),
    EventTarget::webviewWindow("main"),
    EventTarget::anyLabel("other"),
    EventTarget::window("other"),
    EventTarget::webview("other"),
    EventTarget::webviewWindow("other"),
};

struct Row {
  std::string name;
  EmissionFilter filter;
  // One mark per listener above: 'x' reached, '.' not.
  std::string_view reached;
};

// A listener for Any is reached by every row, even one aimed at a window nobody has. A target of
// kind AnyLabel ignores the kind of labelled listeners, while Window, Webview and WebviewWindow
// targets reach only their own kind, AnyLabel and Any.
TEST(EmissionFilter, WhichListenerTargetsEachEmissionReaches) {
  const Row rows[] = {
      // listeners:                    Any App AL  W   V   VW  AL' W'  V'  VW'
      {"all", EmissionFilter::toAll(), "x   x   x   x   x   x   x   x   x   x"},
      {"target Any", EmissionFilter::toTarget(EventTarget::any()),
       "x   x   x   x   x   x   x   x   x   x"},
      {"target App", EmissionFilter::toTarget(EventTarget::app()),
       "x   x   .   .   .   .   .   .   .   ."},
      {"target AnyLabel main", EmissionFilter::toTarget(EventTarget::anyLabel("main")),
       "x   .   x   x   x   x   .   .   .   ."},
      {"target Window main", EmissionFilter::toTarget(EventTarget::window("main")),
       "x   .   x   x   .   .   .   .   .   ."},
      {"target Webview main", EmissionFilter::toTarget(EventTarget::webview("main")),
       "x   .   x   .   x   .   .   .   .   ."},
      {"target WebviewWindow main", EmissionFilter::toTarget(EventTarget::webviewWindow("main")),
       "x   .   x   .   .   x   .   .   .   ."},
      {"target Window other", EmissionFilter::toTarget(EventTarget::window("other")),
       "x   .   .   .   .   .   x   x   .   ."},
      {"target Window nobody", EmissionFilter::toTarget(EventTarget::window("nobody")),
       "x   .   .   .   .   .   .   .   .   ."},
      // The host's own window and web-view happenings leave label-wide listeners out.
      {"window main", EmissionFilter::toWindow("main"), "x   .   .   x   .   x   .   .   .   ."},
      {"webview main", EmissionFilter::toWebview("main"), "x   .   .   .   x   x   .   .   .   ."},
      {"window other", EmissionFilter::toWindow("other"), "x   .   .   .   .   .   .   x   .   x"},
  };
  for (const Row& row : rows) {
    std::string marks;
    for (char c : row.reached) {
      // Spaces only align the columns. Without them "x   .   x" becomes "x.x", so marks[i] belongs
      // to kListeners[i].
      if (c != ' ') marks += c;
    }
    // This has to stop the test, because the loop below indexes marks by listener and a short row
    // would be read past its end.
    ASSERT_EQ(marks.size(), kListeners.size()) << row.name;
    for (std::size_t i = 0; i < kListeners.size(); ++i) {
      SCOPED_TRACE(row.name + " -> " + describe(kListeners[i]));
      EXPECT_EQ(row.filter.reaches(kListeners[i]), marks[i] == 'x');
    }
  }
}

// Only the kind and label of labelled targets take part; Any and App carry no label.
TEST(EmissionFilter, LabelsOfUnlabelledKindsDoNotMatter) {
  // Built as aggregates, since the any() and app() factories take no label.
  const EventTarget strayAny{TargetKind::Any, "main"};
  const EventTarget strayApp{TargetKind::App, "main"};
  EXPECT_TRUE(targetMatches(EventTarget::app(), strayApp));
  EXPECT_TRUE(targetMatches(strayApp, EventTarget::app()));
  // The labels are equal here, so a match that compared labels without looking at the kind first
  // would wrongly succeed.
  EXPECT_FALSE(targetMatches(strayApp, EventTarget::anyLabel("main")));
  EXPECT_FALSE(targetMatches(EventTarget::anyLabel("main"), strayApp));
  // Any matches from either side, and its stray "main" is not compared with "x".
  EXPECT_TRUE(targetMatches(EventTarget::window("x"), strayAny));
  EXPECT_TRUE(targetMatches(strayAny, EventTarget::window("x")));
}

// Sharing the label is not enough: web-view and label-wide listeners for "main" do not count, and
// neither does Any, although it hears the window's events.
TEST(EmissionFilter, OnlyWindowScopedListenersHoldAWindowOpen) {
  EXPECT_TRUE(holdsWindowOpen(EventTarget::window("main"), "main"));
  EXPECT_TRUE(holdsWindowOpen(EventTarget::webviewWindow("main"), "main"));
  EXPECT_FALSE(holdsWindowOpen(EventTarget::window("other"), "main"));
  EXPECT_FALSE(holdsWindowOpen(EventTarget::webview("main"), "main"));
  EXPECT_FALSE(holdsWindowOpen(EventTarget::anyLabel("main"), "main"));
  EXPECT_FALSE(holdsWindowOpen(EventTarget::any(), "main"));
  EXPECT_FALSE(holdsWindowOpen(EventTarget::app(), "main"));
}

}  // namespace
}  // namespace tesvine::commands::event
