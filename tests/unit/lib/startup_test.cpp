#include "lib/startup.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "bridge/command_groups.h"
#include "context/page_contract.h"
#include "host/app_core.h"
#include "support/headless_app.h"

namespace tesvine {
namespace {

using platform::headless::HeadlessEventLoop;
using platform::headless::HeadlessPlatform;

// Lists the registered groups in the order of the snapshot, copying each name so that the result
// does not depend on the snapshot staying alive.
std::vector<std::string> groupNames(AppCore& core) {
  std::vector<std::string> names;
  for (const auto& group : bridge::commandGroupSnapshot(core)) names.emplace_back(group->name());
  return names;
}

class Startup : public ::testing::Test {
 protected:
  Startup() {
    platform.setLocalDataDirectory(folder.path());
    // Keeps a share of the core, so that steps can reach it during the run and tests can still
    // inspect it after runApplication has returned. It stays null when start-up fails before a
    // core is made.
    options.onCoreCreated = [this](const std::shared_ptr<AppCore>& created) { core = created; };
  }

  // Runs the application with stderr captured.
  int run() {
    ::testing::internal::CaptureStderr();
    // Runs on the calling thread and returns after the loop has ended or start-up has failed, so
    // steps must be queued before this call.
    const int code = runApplication(platform, options);
    errors = ::testing::internal::GetCapturedStderr();
    return code;
  }

  // Declared first and therefore destroyed last, after the platform that was given its path. The
  // core comes after the platform for the same reason: the fixture lets go of it first.
  testing::TemporaryFolder folder;
  HeadlessPlatform platform;
  RunOptions options;
  std::shared_ptr<AppCore> core;
  std::string errors;
};

// Notes the state of the core at the moment the group is set up. The vector is borrowed and must
// live through the run; the group itself may outlast it inside the options, since it writes only
// during setup.
class RecordingGroup : public testing::NamedGroup {
 public:
  RecordingGroup(std::string name, std::vector<std::string>& seen)
      : NamedGroup(std::move(name)), seen_(seen) {}
  // Appends one line per call, such as "test before state"; the last part is added only if the
  // main thread is already recorded.
  Status setup(AppCore& core) override {
    // What already exists when this group is set up.
    seen_.push_back(std::string(name()) +
                    (core.hasSharedState() ? " after state" : " before state") +
                    (core.isMainThread() ? " main recorded" : ""));
    return okStatus();
  }

 private:
  std::vector<std::string>& seen_;
};

TEST_F(Startup, RegistersTheGroupsInTheirOrderWithExtrasBeforeTheChannelGroup) {
  std::vector<std::string> seen;
  options.extraGroups = {std::make_shared<RecordingGroup>("test", seen),
                         std::make_shared<RecordingGroup>("more", seen)};
  // By the time a step runs, start-up is complete, so both facts that were still false during the
  // groups' setup must now hold. The explicit exit supplies the 0 that run returns; without it the
  // loop would end with its idle code when the steps ran out.
  platform.eventLoop().step([&] {
    EXPECT_TRUE(core->hasSharedState());
    EXPECT_TRUE(core->isMainThread());
    platform.eventLoop().exit(0);
  });
  EXPECT_EQ(run(), 0);
  ASSERT_TRUE(core);
  EXPECT_EQ(
      groupNames(*core),
      (std::vector<std::string>{"path", "event", "window", "webview", "app", "resources", "image",
                                "menu", "test", "more", std::string(contract::kChannelGroup)}));
  // Extras come before the shared state; the main thread is recorded only after the channel group.
  EXPECT_EQ(seen, (std::vector<std::string>{"test before state", "more before state"}));
}

TEST_F(Startup, OnReadyCreatesTheConfiguredWindowsInOrder) {
  options.contextFactory = [] {
    ApplicationContext context = createApplicationContext();
    // Copied from the first configured window, so the added entries differ from it only in label
    // and, for one of them, in the create flag.
    WindowSettings second = context.configuration.app.windows.at(0);
    second.label = "second";
    WindowSettings skipped = second;
    skipped.label = "skipped";
    skipped.create = false;
    // The entry that is not to be created sits between the two others. This shows that it is
    // passed over without stopping the windows after it: three are configured, two are made.
    context.configuration.app.windows.push_back(skipped);
    context.configuration.app.windows.push_back(second);
    return context;
  };
  platform.eventLoop().step([&] { platform.eventLoop().exit(0); });
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(platform.windowRecords().size(), 2u);
  EXPECT_EQ(platform.windowRecords()[0]->description.label, "main");
  EXPECT_EQ(platform.windowRecords()[1]->description.label, "second");
  EXPECT_EQ(platform.webview("main")->description.url, webContentBase(core->context())->href());
}

TEST_F(Startup, ClosingTheLastWindowEndsWithZeroAndCleansUp) {
  options.contextFactory = [] {
    ApplicationContext context = createApplicationContext();
    WindowSettings second = context.configuration.app.windows.at(0);
    second.label = "second";
    context.configuration.app.windows.push_back(second);
    return context;
  };
  struct Probe : Resource {};
  // Puts one resource in the application's table and one in the second window's, so that the empty
  // tables checked at the end prove a clean-up and not just that nothing was ever stored.
  platform.eventLoop().step([&] {
    core->resources().lock()->add(1, std::make_shared<Probe>());
    core->windows().lock()->at("second").resources->lock()->add(2, std::make_shared<Probe>());
    EXPECT_TRUE(platform.requestClose("main"));
  });
  platform.eventLoop().step([&] {
    // No result yet: with "main" gone, "second" still keeps the loop alive. Closing that one ends
    // the run with 0, although no step calls exit.
    EXPECT_EQ(platform.eventLoop().result(), std::nullopt);
    EXPECT_TRUE(platform.requestClose("second"));
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(errors, "");
  EXPECT_TRUE(core->windows().lock()->empty());
  EXPECT_TRUE(core->resources().lock()->empty());
  // The platform keeps its record of a window after the core has dropped it, so the final state
  // can still be read here.
  EXPECT_FALSE(platform.window("second")->visible);
}

// Here the loop is told to exit while a window is still open. The window is hidden exactly once
// but not destroyed, and its entries stay in the core's tables; only the resources they hold are
// released.
TEST_F(Startup, WhenTheLoopEndsOtherwiseRemainingWindowsAreHiddenAndTablesEmptied) {
  struct Probe : Resource {};
  platform.eventLoop().step([&] {
    core->windows().lock()->at("main").resources->lock()->add(7, std::make_shared<Probe>());
    core->webviews().lock()->at("main").resources->lock()->add(8, std::make_shared<Probe>());
    platform.eventLoop().exit(0);
  });
  EXPECT_EQ(run(), 0);
  auto window = platform.window("main");
  EXPECT_TRUE(window->alive);
  EXPECT_EQ(window->hideCalls, 1);
  EXPECT_FALSE(window->visible);
  EXPECT_TRUE(core->windows().lock()->at("main").resources->lock()->empty());
  EXPECT_TRUE(core->webviews().lock()->at("main").resources->lock()->empty());
}

TEST_F(Startup, AContextThatFailsEndsWith101BeforeAnythingElseExists) {
  options.contextFactory = []() -> ApplicationContext {
    throw std::runtime_error("built-in value broken");
  };
  EXPECT_EQ(run(), 101);
  // Still null because the hook that fills it is called after the context has been built.
  EXPECT_FALSE(core);
  EXPECT_TRUE(platform.windowRecords().empty());
  // No event loop was made, let alone run.
  EXPECT_FALSE(platform.eventLoopOpened());
  // Reaching the loop through the platform, as the tests do, does not count as opening it;
  // eventLoopOpened turns true only when the application asks for it.
  EXPECT_FALSE(platform.eventLoop().ended());
  // The one fixed line, nothing else.
  EXPECT_EQ(errors,
            "error while building the application context: the generated context failed during "
            "creation\n");
}

TEST_F(Startup, TheEventLoopIsOpenedAfterTheContextAndBeforeAnyGroup) {
  std::vector<std::string> seen;
  // Starts as true, so the check below also fails if the factory is never called.
  bool openedWhileBuilding = true;
  options.contextFactory = [&] {
    openedWhileBuilding = platform.eventLoopOpened();
    return createApplicationContext();
  };
  // Replaces the fixture's hook, so it has to store the core itself for the steps and checks that
  // use it.
  options.onCoreCreated = [&](const std::shared_ptr<AppCore>& created) {
    core = created;
    seen.push_back(platform.eventLoopOpened() ? "core after loop" : "core before loop");
  };
  class Probe : public testing::NamedGroup {
   public:
    Probe(HeadlessPlatform& platform, std::vector<std::string>& seen)
        : NamedGroup("probe"), platform_(platform), seen_(seen) {}
    Status setup(AppCore&) override {
      seen_.push_back(platform_.eventLoopOpened() ? "group after loop" : "group before loop");
      return okStatus();
    }

   private:
    HeadlessPlatform& platform_;
    std::vector<std::string>& seen_;
  };
  options.extraGroups = {std::make_shared<Probe>(platform, seen)};
  platform.eventLoop().step([&] { platform.eventLoop().exit(0); });
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(openedWhileBuilding);
  // Together with the flag above, this fixes the order: context, core, loop, groups.
  EXPECT_EQ(seen, (std::vector<std::string>{"core before loop", "group after loop"}));
}

TEST_F(Startup, AnEventLoopThatCannotBeMadeIsARunFailure) {
  platform.failEventLoop("cannot open a display: the shell needs a graphical session");
  EXPECT_EQ(run(), 101);
  EXPECT_EQ(errors,
            "error while running the application: cannot open a display: the shell needs a "
            "graphical session\n");
  // The core is made before the loop is asked for, so it exists here, but the groups come after
  // the loop and none has been registered.
  ASSERT_TRUE(core);
  EXPECT_TRUE(bridge::commandGroupSnapshot(*core).empty());
  EXPECT_TRUE(platform.windowRecords().empty());
}

TEST_F(Startup, TheContextIsBuiltOnANamedThreadWithAnEightMebibyteStack) {
  std::string threadName;
  std::size_t stackSize = 0;
  options.contextFactory = [&] {
    // Linux limits a thread name to 16 bytes with its terminator. "tesvine-context" has 15
    // characters and just fits.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    threadName = name;
    pthread_attr_t attributes;
    // Reads the attributes of the running thread, not the defaults for new ones. The call
    // initialises the object, which is why it is destroyed afterwards.
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stackSize);
    pthread_attr_destroy(&attributes);
    return createApplicationContext();
  };
  platform.eventLoop().step([&] { platform.eventLoop().exit(0); });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(threadName, "tesvine-context");
  // At least 8388608 bytes, not exactly, because the system may give a thread more than was asked
  // for.
  EXPECT_GE(stackSize, 8u * 1024 * 1024);
}

TEST_F(Startup, AFailedWindowEndsStartUpWithTheSetupText) {
  platform.failWindowCreation("failed to create window");
  // Queued only to catch a run that carries on: start-up must end before the loop reaches its
  // first step.
  platform.eventLoop().step([&] { ADD_FAILURE() << "the loop went on after the failure"; });
  EXPECT_EQ(run(), 101);
  EXPECT_EQ(errors, "Failed to setup app: failed to create window\n");
  // A window whose creation failed must leave no entry behind.
  EXPECT_TRUE(core->windows().lock()->empty());
}

TEST_F(Startup, AnExceptionWhileTheWindowIsMadeKeepsTheSetupText) {
  // A group's page script is collected while the web view is made.
  class Throwing : public testing::NamedGroup {
   public:
    Throwing() : NamedGroup("throwing") {}
    // Throws instead of returning an error, and the exception's text must come out behind the same
    // prefix as an ordinary window failure.
    std::string initScript(const bridge::ScriptEnvironment&) const override {
      throw std::runtime_error("script table corrupt");
    }
  };
  options.extraGroups = {std::make_shared<Throwing>()};
  platform.eventLoop().step([&] { ADD_FAILURE() << "the loop went on after the failure"; });
  EXPECT_EQ(run(), 101);
  EXPECT_EQ(errors, "Failed to setup app: script table corrupt\n");
}

TEST_F(Startup, AProfileFolderThatCannotBeMadeEndsStartUp) {
  // A regular file stands where a parent folder is needed, so creating "share" below it fails with
  // "not a directory". The expected text is taken from the standard error code, which keeps the
  // test free of the system library's wording.
  std::ofstream(folder.path() / "regular") << "x";
  platform.setLocalDataDirectory(folder.path() / "regular" / "share");
  EXPECT_EQ(run(), 101);
  EXPECT_EQ(errors, "Failed to setup app: " +
                        std::make_error_code(std::errc::not_a_directory).message() + "\n");
}

TEST_F(Startup, AGroupSetUpFailureIsARunFailure) {
  class Broken : public testing::NamedGroup {
   public:
    Broken() : NamedGroup("broken") {}
    // Fails through the returned status. Groups are set up before the shared state and the
    // windows, so neither may exist afterwards, and the loop, though opened, has not run.
    Status setup(AppCore&) override { return Error{"no room"}; }
  };
  options.extraGroups = {std::make_shared<Broken>()};
  EXPECT_EQ(run(), 101);
  EXPECT_EQ(errors, "error while running the application: no room\n");
  EXPECT_FALSE(platform.eventLoop().ended());
  EXPECT_FALSE(core->hasSharedState());
  EXPECT_TRUE(platform.windowRecords().empty());
}

TEST_F(Startup, StartingOffTheMainThreadIsARunFailure) {
  int code = 0;
  ::testing::internal::CaptureStderr();
  // Calls runApplication directly, as run would start it on the test's own thread. The capture
  // begins before the thread starts and is read after the join, so it holds all of the output, and
  // the exit code can be read without a race.
  std::thread elsewhere([&] { code = runApplication(platform, options); });
  elsewhere.join();
  errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 101);
  EXPECT_EQ(errors,
            "error while running the application: the event loop can only be created on the "
            "main thread\n");
  // Refused at the same point as a loop that cannot be made: the core is there, the groups are
  // not.
  ASSERT_TRUE(core);
  EXPECT_TRUE(bridge::commandGroupSnapshot(*core).empty());
}

TEST_F(Startup, AnExceptionEscapingAHandlerEndsWith101) {
  class Throwing : public testing::NamedGroup {
   public:
    Throwing() : NamedGroup("throwing") {}
    // Called while a step navigates, so the exception arises inside a platform callback with the
    // loop running. The navigation is refused, the next step must not run, and the text is printed
    // without a prefix.
    bool allowNavigation(const std::string&) const override {
      throw std::runtime_error("navigation judge failed");
    }
  };
  options.extraGroups = {std::make_shared<Throwing>()};
  platform.eventLoop().step([&] { EXPECT_FALSE(platform.navigate("main", "https://x.example/")); });
  platform.eventLoop().step([&] { ADD_FAILURE() << "the loop went on after the failure"; });
  EXPECT_EQ(run(), 101);
  EXPECT_EQ(errors, "navigation judge failed\n");
  // A fatal end cleans nothing up.
  EXPECT_EQ(platform.window("main")->hideCalls, 0);
}

TEST_F(Startup, PostingAfterTheLoopEndedFails) {
  platform.eventLoop().step([&] { platform.eventLoop().exit(0); });
  EXPECT_EQ(run(), 0);
  // The core outlives its loop here. A late post must come back as an error, not sit in a queue
  // that nobody will run.
  Status posted = core->runOnMainThread([] {});
  ASSERT_FALSE(posted);
  EXPECT_EQ(posted.error(), "the event loop has been closed");
}

TEST_F(Startup, StartsNoWorkerThread) {
  // Counted before the run, so that threads of this name already in the process do not upset the
  // comparison.
  const int before = testing::threadsNamed(WorkerPool::kThreadName);
  platform.eventLoop().step([&] {
    EXPECT_EQ(testing::threadsNamed(WorkerPool::kThreadName), before);
    platform.eventLoop().exit(0);
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(core->workerPool().threadCount(), 0u);
}

TEST_F(Startup, AFixedRuntimeIsNamedBesideTheExecutableBeforeAnyWindow) {
  const auto executableFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  const std::pair<std::filesystem::path, std::filesystem::path> cases[] = {
      {"runtime/fixed", executableFolder / "runtime/fixed"},
      {"/opt/webview", "/opt/webview"},
  };
  for (const auto& [configured, expected] : cases) {
    SCOPED_TRACE(configured);
    // Copied by name: Clang 14, which tools/tidy reads the tests with, cannot capture a
    // structured binding.
    options.contextFactory = [folder = configured] {
      ApplicationContext context = createApplicationContext();
      context.configuration.packaging.webViewInstallMode = FixedRuntime{folder};
      return context;
    };
    HeadlessPlatform fresh;
    std::size_t windowsAtFirstStep = 99;
    fresh.eventLoop().step([&] {
      windowsAtFirstStep = fresh.windowRecords().size();
      fresh.eventLoop().exit(0);
    });
    EXPECT_EQ(runApplication(fresh, options), 0);
    EXPECT_EQ(fresh.fixedRuntimeFolders(), std::vector<std::filesystem::path>{expected});
    EXPECT_EQ(windowsAtFirstStep, 1u);
  }
}

TEST_F(Startup, TheInstallerDrivenModeNamesNoRuntimeFolder) {
  // Leaves the default context unchanged. Its install mode is not a fixed runtime, so the platform
  // must not be told of any folder.
  platform.eventLoop().step([&] { platform.eventLoop().exit(0); });
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(platform.fixedRuntimeFolders().empty());
}

TEST_F(Startup, ARefusedFixedRuntimeEndsWith101BeforeAnyWindow) {
  options.contextFactory = [] {
    ApplicationContext context = createApplicationContext();
    context.configuration.packaging.webViewInstallMode = FixedRuntime{"runtime"};
    return context;
  };
  platform.failFixedRuntime("the runtime folder is unusable");
  EXPECT_EQ(run(), AppCore::kFailureExitCode);
  // Looks for the reason at the end of a line and leaves the words before it open.
  EXPECT_NE(errors.find("the runtime folder is unusable\n"), std::string::npos);
  EXPECT_TRUE(platform.windowRecords().empty());
}

// A system that cannot make the context's thread.
class NoThreadSystem : public platform::OperatingSystem {
 public:
  std::vector<std::string> processArguments() const override { return {"tesvine"}; }
  std::optional<std::filesystem::path> executablePath() const override { return std::nullopt; }
  // Reports failure without calling the function it was given, so the context is never built.
  bool runOnNewThread(std::size_t, const char*, const std::function<void()>&) override {
    return false;
  }
  void nameThread(std::thread&, const char*) override {}
  // Random bytes still come from the real system, so this part does not fail along with the
  // thread.
  void fillSecureRandom(std::span<std::uint8_t> out) override {
    platform::systemOperatingSystem().fillSecureRandom(out);
  }
  std::optional<std::filesystem::path> knownFolder(platform::KnownFolder) const override {
    return std::nullopt;
  }
};

TEST_F(Startup, NoThreadForTheContextEndsWith101AndItsText) {
  NoThreadSystem system;
  platform.setOperatingSystem(system);
  EXPECT_EQ(run(), AppCore::kFailureExitCode);
  EXPECT_EQ(errors, "unable to create thread with 8MiB stack\n");
  // The core needs the context, so the run ends before the hook is called.
  EXPECT_EQ(core, nullptr);
}

}  // namespace
}  // namespace tesvine
