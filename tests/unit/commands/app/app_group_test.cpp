/*
 * Calls the application group's commands and checks their answers. Most tests go straight to the
 * group through the GroupCalls fixture, one builds a second core to change the recorded package
 * kind, and the last goes through the bridge, where permissions decide before the group is
 * reached.
 */
#include "commands/app/app_group.h"

#include <gtest/gtest.h>

#include "commands/image/image_group.h"
#include "unit/bridge/bridge_app.h"
#include "unit/commands/group_call.h"

namespace tesvine::commands {
namespace {

using testing::Answer;

class AppGroupCalls : public testing::GroupCalls {
 protected:
  AppGroup group;
};

TEST_F(AppGroupCalls, AnswersWhoTheApplicationIs) {
  const std::pair<std::string, nlohmann::json> cases[] = {
      {"name", "Tesvine"},
      {"version", "0.2.0"},
      {"identifier", "com.tesvine.app"},
      {"tesvine_version", std::string(hostVersion())},
      {"bundle_type", nullptr},  // an unpackaged build
      {"fetch_data_store_identifiers", nlohmann::json::array()},
      {"app_show", nullptr},
      {"set_dock_visibility", nullptr},
  };
  for (const auto& [command, expected] : cases) {
    SCOPED_TRACE(command);
    nlohmann::json body = nlohmann::json::object();
    // This command reads its argument even though its answer is null; without it the call would
    // fail, as RefusedCommandsStillReadTheirArguments shows.
    if (command == "set_dock_visibility") body["visible"] = true;
    Answer answer = call(group, command, body);
    EXPECT_TRUE(answer.ok) << answer.value;
    EXPECT_EQ(answer.value, expected);
  }
  EXPECT_FALSE(hostVersion().empty());
}

TEST_F(AppGroupCalls, ThePackageKindIsWhatTheBuildRecorded) {
  ApplicationContext context = createApplicationContext();
  context.packageKind = "deb";
  // The package kind is part of the context that a core is built from, so this test makes its own
  // core, and a window with a web view for the call to name.
  tesvine::testing::CoreOnHeadless packaged(std::move(context));
  ASSERT_TRUE(window::createWindowWithWebView(*packaged.core, WindowSettings{}));
  std::optional<bridge::CallAnswer> answer;
  ASSERT_TRUE(group.handle(
      *packaged.core, {.command = "bundle_type",
                       .body = nlohmann::json::object(),
                       .headers = {},
                       .windowLabel = "main",
                       .webviewLabel = "main",
                       .resolver = bridge::Resolver([&](bridge::CallAnswer a) { answer = a; })}));
  ASSERT_TRUE(answer);
  // The body is JSON text, so the quotes belong to the value.
  EXPECT_EQ(std::get<std::string>(answer->body), "\"deb\"");
}

TEST_F(AppGroupCalls, ListenerCommandsAreUnknownToTheGroup) {
  EXPECT_EQ(call(group, "register_listener").error(), "unknown");
  EXPECT_EQ(call(group, "remove_listener").error(), "unknown");
}

TEST_F(AppGroupCalls, RefusedCommandsStillReadTheirArguments) {
  EXPECT_EQ(call(group, "set_dock_visibility").error(),
            "invalid args `visible` for command `set_dock_visibility`: command "
            "set_dock_visibility missing required key visible");
  EXPECT_TRUE(call(group, "set_app_theme", {{"theme", "dark"}}).ok);
  EXPECT_TRUE(call(group, "set_app_theme", {{"theme", nullptr}}).ok);
  // Null is accepted above as well as a known theme name, so this refusal is about the value and
  // not about the argument's type being text.
  EXPECT_FALSE(call(group, "set_app_theme", {{"theme", "purple"}}).ok);
}

// The default window icon is refused by the built-in permission set; a build that grants it
// gets the icon as an image resource of the calling web view.
TEST(AppGroupThroughTheBridge, DefaultWindowIconIsRefusedUnlessGranted) {
  for (bool granted : {false, true}) {
    SCOPED_TRACE(granted);
    bridge::testing::BridgeApp app;
    if (granted) {
      app.adjustContext = [](ApplicationContext& context) {
        bridge::testing::grantToMain(context.accessPolicy, "plugin:app|default_window_icon");
        // The second grant is for the follow-up call that measures the icon; without it that call
        // would be refused by the permissions.
        bridge::testing::grantToMain(context.accessPolicy, "plugin:image|size");
      };
    }
    app.run([&] {
      auto icon = app.call(app.callRequest("plugin:app|default_window_icon"));
      bridge::testing::afterAnswer(app, icon, [&, icon] {
        const std::string body = bridge::testing::bodyText(*icon->response);
        if (!granted) {
          EXPECT_EQ(body, "\"Command plugin:app|default_window_icon not allowed by ACL\"");
          // Each branch ends the event loop itself once its last answer is checked. The return
          // also keeps the refused case from going on to read an icon.
          return app.platform.eventLoop().exit(0);
        }
        ASSERT_EQ(bridge::testing::headerOf(*icon->response, "Tesvine-Response"), "ok");
        // The answer is the resource id as JSON text, so it can be placed in the next request's
        // body without conversion.
        auto size = app.call(app.callRequest("plugin:image|size", "{\"rid\":" + body + "}"));
        bridge::testing::afterAnswer(app, size, [&, size] {
          EXPECT_EQ(nlohmann::json::parse(bridge::testing::bodyText(*size->response)),
                    (nlohmann::json{{"width", 32}, {"height", 32}}));
          app.platform.eventLoop().exit(0);
        });
      });
    });
  }
}

}  // namespace
}  // namespace tesvine::commands
