/*
 * Drives the image commands together with the resources group's `close`. `new` answers a resource
 * id, and the later calls pass that id back to read the image or drop it. Both groups work on the
 * same app, so an id made by one can be closed by the other and is then invalid for both.
 */
#include "commands/image/image_group.h"

#include <gtest/gtest.h>

#include "commands/resources/resources_group.h"
#include "unit/commands/group_call.h"

namespace tesvine::commands {
namespace {

using testing::Answer;

class ImageCalls : public testing::GroupCalls {
 protected:
  ImageGroup images;
  ResourcesGroup resources;
};

TEST_F(ImageCalls, RoundTripOfBytesSizeAndClose) {
  // Two pixels of four bytes each, matching the width of 2 and height of 1 passed below.
  const nlohmann::json bytes = {255, 0, 0, 255, 0, 0, 255, 128};
  Answer made = call(images, "new", {{"rgba", bytes}, {"width", 2}, {"height", 1}});
  ASSERT_TRUE(made.ok) << made.value;
  ASSERT_TRUE(made.value.is_number_unsigned());
  const nlohmann::json rid = {{"rid", made.value}};

  EXPECT_EQ(call(images, "rgba", rid).value, bytes);
  EXPECT_EQ(call(images, "size", rid).value, (nlohmann::json{{"width", 2}, {"height", 1}}));
  EXPECT_EQ(call(resources, "close", rid).value, nullptr);
  const std::string invalid = "The resource id " + made.value.dump() + " is invalid.";
  EXPECT_EQ(call(resources, "close", rid).error(), invalid);
  EXPECT_EQ(call(images, "rgba", rid).error(), invalid);
}

TEST_F(ImageCalls, BytesAreKeptAsGivenWhateverTheSize) {
  // At four bytes a pixel, 100 by 100 would take 40000 bytes; three are accepted and come back
  // unchanged.
  Answer made = call(images, "new", {{"rgba", {1, 2, 3}}, {"width", 100}, {"height", 100}});
  ASSERT_TRUE(made.ok);
  EXPECT_EQ(call(images, "rgba", {{"rid", made.value}}).value, (nlohmann::json{1, 2, 3}));
}

TEST_F(ImageCalls, ImagesBelongToTheWebViewThatMadeThem) {
  addWindow("other");
  Answer made = call(images, "new", {{"rgba", {1}}, {"width", 1}, {"height", 1}}, "other");
  ASSERT_TRUE(made.ok);
  // The refused calls from `main` must leave the image alone, which the final close from `other`
  // proves by succeeding.
  EXPECT_FALSE(call(images, "size", {{"rid", made.value}}, "main").ok);
  EXPECT_FALSE(call(resources, "close", {{"rid", made.value}}, "main").ok);
  EXPECT_TRUE(call(resources, "close", {{"rid", made.value}}, "other").ok);
}

TEST_F(ImageCalls, BadArgumentsAndRefusals) {
  // 256 is one past the largest byte and -1 one below the smallest u32, so both are range errors,
  // while the string is a type error.
  const std::pair<nlohmann::json, std::string> bad[] = {
      {{{"rgba", {256}}, {"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: invalid value: integer `256`, expected u8"},
      {{{"rgba", {1}}, {"width", -1}, {"height", 1}},
       "invalid args `width` for command `new`: invalid value: integer `-1`, expected u32"},
      {{{"rgba", "abc"}, {"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: invalid type: string \"abc\", expected a "
       "sequence"},
  };
  for (const auto& [body, message] : bad) {
    SCOPED_TRACE(body.dump());
    EXPECT_EQ(call(images, "new", body).error(), message);
  }
  for (const char* command : {"from_bytes", "from_path"}) {
    SCOPED_TRACE(command);
    // No arguments are passed, so the refusal does not depend on the command's input.
    const std::string refusal = call(images, command).error();
    EXPECT_TRUE(refusal.starts_with(command)) << refusal;
    EXPECT_NE(refusal.find("ICO or PNG decoding"), std::string::npos) << refusal;
  }
  EXPECT_EQ(call(images, "size", {{"rid", 0}}).error(), "The resource id 0 is invalid.");
}

}  // namespace
}  // namespace tesvine::commands
