#include "host/app_core.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "support/headless_app.h"
#include "window/window_assembly.h"

namespace tesvine {
namespace {

using platform::headless::HeadlessEventLoop;

TEST(AppCore, WebViewSchemesAddTheBuiltInOnesOnce) {
  testing::CoreOnHeadless app;
  EXPECT_EQ(app.core->webViewSchemes(), (std::vector<std::string>{"tesvine", "ipc"}));
  // The application's own schemes come first and keep their order; a built-in one is appended only
  // when it is not listed already. With "ipc" and "custom" set, just "tesvine" is added, at the
  // end.
  app.core->customSchemes().lock()->schemes = {"ipc", "custom"};
  EXPECT_EQ(app.core->webViewSchemes(), (std::vector<std::string>{"ipc", "custom", "tesvine"}));
}

TEST(AppCore, SharedWebViewSchemesFollowTheRegistry) {
  testing::CoreOnHeadless app;
  struct Step {
    std::vector<std::string> registered;
    std::vector<std::string> shared;
  };
  const std::vector<Step> steps = {
      {{}, {"tesvine", "ipc"}},
      {{"custom"}, {"custom", "tesvine", "ipc"}},
      {{"other"}, {"other", "tesvine", "ipc"}},
      {{"ipc", "other"}, {"ipc", "other", "tesvine"}},
      {{}, {"tesvine", "ipc"}},
  };
  for (const Step& step : steps) {
    app.core->customSchemes().lock()->schemes = step.registered;
    const auto shared = app.core->sharedWebViewSchemes();
    ASSERT_TRUE(shared);
    EXPECT_EQ(*shared, step.shared);
    EXPECT_EQ(app.core->webViewSchemes(), step.shared);
    // Unchanged, the registry hands out the list it made, not a copy per reader.
    EXPECT_EQ(app.core->sharedWebViewSchemes(), shared);
  }
}

TEST(AppCore, SharedStateExistsOnlyOnceCreated) {
  testing::CoreOnHeadless app;
  EXPECT_FALSE(app.core->hasSharedState());
  // Asking too early throws instead of creating the state on demand, so a caller that may come
  // first has to ask hasSharedState().
  EXPECT_THROW(app.core->sharedState(), std::logic_error);
  app.core->createSharedState(EnvironmentRecord{{"tesvine", "--flag"}});
  EXPECT_EQ(app.core->sharedState().environment.arguments,
            (std::vector<std::string>{"tesvine", "--flag"}));
  EXPECT_TRUE(app.core->sharedState().scope.lock()->allowedPaths.empty());
  EXPECT_EQ(app.core->sharedState().channelData.nextDataId.load(), 0u);
}

TEST(AppCore, RunOnMainThreadRunsAtOnceOnItAndPostsFromElsewhere) {
  testing::CoreOnHeadless app;
  std::vector<std::string> order;
  ASSERT_TRUE(app.core->runOnMainThread([&] { order.push_back("at once"); }));
  EXPECT_EQ(order, std::vector<std::string>{"at once"});

  std::thread worker([&] {
    EXPECT_FALSE(app.core->isMainThread());
    EXPECT_TRUE(app.core->runOnMainThread([&] {
      EXPECT_TRUE(app.core->isMainThread());
      order.push_back("posted");
    }));
  });
  // The join comes before the check so that the worker has certainly queued its task by then; the
  // task itself runs later on this thread, so the vector is never touched by two threads at once.
  worker.join();
  EXPECT_EQ(order.size(), 1u);  // not yet: the loop has not turned
  // With no step that asks for an exit, the loop drains the posted task and comes back with the
  // idle code instead of blocking.
  EXPECT_EQ(app.platform.eventLoop().run({}), HeadlessEventLoop::kIdleCode);
  EXPECT_EQ(order, (std::vector<std::string>{"at once", "posted"}));
}

TEST(AppCore, PostingAfterTheLoopEndedFailsWithItsText) {
  testing::CoreOnHeadless app;
  app.platform.eventLoop().run({});
  app.core->markLoopEnded();

  bool ran = false;
  // After the mark even the main thread is refused, although a task from there would otherwise run
  // at once and need no loop.
  Status onMain = app.core->runOnMainThread([&] { ran = true; });
  ASSERT_FALSE(onMain);
  EXPECT_EQ(onMain.error(), "the event loop has been closed");

  std::optional<Status> fromWorker;
  std::thread worker([&] { fromWorker = app.core->runOnMainThread([&] { ran = true; }); });
  worker.join();
  ASSERT_FALSE(*fromWorker);
  EXPECT_EQ(fromWorker->error(), "the event loop has been closed");
  EXPECT_FALSE(ran);
}

TEST(AppCore, AFailureInAMainThreadTaskIsFatal) {
  testing::CoreOnHeadless app;
  ::testing::internal::CaptureStderr();
  std::thread worker([&] {
    (void)app.core->runOnMainThread([] { throw std::runtime_error("handler exploded"); });
  });
  worker.join();
  // Gives the loop a way to finish even if the failure did not stop it. The expected 101 belongs
  // to the failed task, which runs first because posted tasks come before steps.
  app.platform.eventLoop().step([&] { app.core->requestExit(); });
  const int code = app.platform.eventLoop().run({});
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 101);
  EXPECT_TRUE(app.core->failed());
  EXPECT_EQ(errors, "handler exploded\n");
}

TEST(AppCore, EvaluatesInALiveWebViewAndIgnoresAGoneOne) {
  // Declared before the application, so it is destroyed after it and outlives the platform that
  // was pointed at it.
  testing::TemporaryFolder folder;
  testing::CoreOnHeadless app;
  app.platform.setLocalDataDirectory(folder.path());
  ASSERT_TRUE(window::createWindowWithWebView(*app.core, WindowSettings{}));
  auto record = app.platform.webview("main");

  ASSERT_TRUE(app.core->evaluateScript("main", "one()"));
  // A label without a web view counts as success: the script is dropped and no error comes back.
  ASSERT_TRUE(app.core->evaluateScript("elsewhere", "two()"));
  std::thread worker([&] { ASSERT_TRUE(app.core->evaluateScript("main", "three()")); });
  worker.join();
  // The worker's script is only queued so far. It must reach the web view on the main thread,
  // which the off-thread count of 0 confirms once the loop has run.
  EXPECT_EQ(record->evaluated, std::vector<std::string>{"one()"});
  app.platform.eventLoop().run({});
  EXPECT_EQ(record->evaluated, (std::vector<std::string>{"one()", "three()"}));
  EXPECT_EQ(record->evaluatedOffMainThread, 0);
  EXPECT_EQ(app.core->webviewWindowLabel("main"), "main");
  EXPECT_EQ(app.core->webviewWindowLabel("elsewhere"), std::nullopt);
}

TEST(AppCore, TheKeptOriginIsThatOfTheDocumentCommittedLast) {
  testing::TemporaryFolder folder;
  testing::CoreOnHeadless app;
  app.platform.setLocalDataDirectory(folder.path());
  ASSERT_TRUE(window::createWindowWithWebView(*app.core, WindowSettings{}));
  const std::string startUrl = app.core->documentUrl("main").value();
  const auto first = app.core->documentOrigin("main");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->url(), startUrl);
  EXPECT_TRUE(first->sameOriginAs(startUrl));

  struct Step {
    std::string committed;
    std::string caller;
    bool same;
  };
  const Step steps[] = {
      {"https://one.example/a", "https://one.example", true},
      {"https://two.example/b", "https://one.example", false},
      {"https://two.example/b", "https://two.example", true},
      {"about:blank", "https://two.example", false},
      {"https://one.example/c", "https://one.example", true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.committed);
    app.core->replaceDocument("main", step.committed);
    const auto kept = app.core->documentOrigin("main");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->url(), step.committed);
    EXPECT_EQ(kept->sameOriginAs(step.caller), step.same);
  }
  // Worked out once for the document, not for every look-up.
  EXPECT_EQ(app.core->documentOrigin("main"), app.core->documentOrigin("main"));

  // An entry whose URL changed under the same number (a web view made again under its label)
  // is not held against the old document's origin.
  app.core->webviews().lock()->at("main").documentUrl = "https://three.example/";
  EXPECT_TRUE(app.core->documentOrigin("main")->sameOriginAs("https://three.example"));
  EXPECT_FALSE(app.core->documentOrigin("main")->sameOriginAs("https://one.example"));

  EXPECT_EQ(app.core->documentOrigin("elsewhere"), nullptr);
  app.core->webviewClosedByPage("main");
  EXPECT_EQ(app.core->documentOrigin("main"), nullptr);
}

TEST(AppCore, TheDragHookSeesDragsOfItsWebViews) {
  testing::TemporaryFolder folder;
  testing::CoreOnHeadless app;
  app.platform.setLocalDataDirectory(folder.path());
  ASSERT_TRUE(window::createWindowWithWebView(*app.core, WindowSettings{}));
  std::vector<std::pair<std::string, platform::DragEvent>> seen;
  app.core->setDragHook([&](const std::string& label, const platform::DragEvent& event) {
    seen.emplace_back(label, event);
  });
  app.platform.drag("main", {platform::DragEvent::Kind::Enter, {"/tmp/a.txt"}, 3, 4});
  app.platform.drag("main", {platform::DragEvent::Kind::Drop, {"/tmp/a.txt"}, 5, 6});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, "main");
  EXPECT_EQ(seen[0].second.kind, platform::DragEvent::Kind::Enter);
  EXPECT_EQ(seen[1].second.kind, platform::DragEvent::Kind::Drop);
  EXPECT_EQ(seen[1].second.paths, std::vector<std::string>{"/tmp/a.txt"});
  EXPECT_EQ(seen[1].second.x, 5);
}

TEST(AppCore, TheWorkerPoolStartsWithTheFirstSpawn) {
  testing::CoreOnHeadless app;
  EXPECT_EQ(app.core->workerPool().threadCount(), 0u);
  std::promise<void> ran;
  app.core->spawn([&] { ran.set_value(); });
  // spawn() does not wait for the task, so the future is what proves that it ran; the 30 seconds
  // only bound a hang.
  ASSERT_EQ(ran.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_GT(app.core->workerPool().threadCount(), 0u);
}

}  // namespace
}  // namespace tesvine
