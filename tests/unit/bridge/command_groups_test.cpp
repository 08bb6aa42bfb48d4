/*
 * Registers command groups with a core on the headless platform and looks at what the registry
 * holds afterwards. Registration runs the group's set-up: an error it returns is passed back and
 * the group is left out, while an exception leaves the whole registry broken for later readers.
 */
#include "bridge/command_groups.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/headless_app.h"

namespace tesvine {
namespace {

class FailingSetupGroup : public testing::NamedGroup {
 public:
  FailingSetupGroup() : NamedGroup("broken") {}
  Status setup(AppCore&) override { return Error{"cannot set up"}; }
};

class ThrowingSetupGroup : public testing::NamedGroup {
 public:
  ThrowingSetupGroup() : NamedGroup("throwing") {}
  Status setup(AppCore&) override { throw std::runtime_error("set-up blew up"); }
};

TEST(CommandGroups, RegistrationKeepsOrderAndRefusesAFailedSetUp) {
  testing::CoreOnHeadless app;
  // Registered as "b" before "a", so that a registry sorted by name would fail the order check
  // below.
  ASSERT_TRUE(bridge::registerCommandGroup(*app.core, std::make_shared<testing::NamedGroup>("b")));
  ASSERT_TRUE(bridge::registerCommandGroup(*app.core, std::make_shared<testing::NamedGroup>("a")));
  Status failed = bridge::registerCommandGroup(*app.core, std::make_shared<FailingSetupGroup>());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "cannot set up");

  auto groups = bridge::commandGroupSnapshot(*app.core);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0]->name(), "b");
  EXPECT_EQ(groups[1]->name(), "a");
  EXPECT_EQ(bridge::findCommandGroup(*app.core, "a"), groups[1]);
  EXPECT_EQ(bridge::findCommandGroup(*app.core, "broken"), nullptr);
}

TEST(CommandGroups, ASetUpThatThrowsBreaksTheGroupRegistry) {
  testing::CoreOnHeadless app;
  EXPECT_THROW(
      (void)bridge::registerCommandGroup(*app.core, std::make_shared<ThrowingSetupGroup>()),
      std::runtime_error);
  // The exception reached the caller, but the registry stays marked as broken: even a lookup of a
  // name this test never registered throws instead of returning null.
  EXPECT_THROW(bridge::commandGroupSnapshot(*app.core), BrokenLockError);
  EXPECT_THROW(bridge::findCommandGroup(*app.core, "path"), BrokenLockError);
}

}  // namespace
}  // namespace tesvine
