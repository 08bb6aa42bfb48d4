// Byte arrays given to commands through the call endpoint, where long ones are read without
// a JSON value per byte: images and menu icons keep every byte, and a bad byte gives the
// argument error the commands always gave.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "unit/commands/group_calls.h"

namespace tesvine::commands {
namespace {

using group_calls::Answer;
using group_calls::BridgeApp;
using group_calls::callNow;

// Bytes that differ from their neighbours, so a lost, repeated or shifted byte shows.
std::vector<std::uint8_t> pattern(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  // Starts 11, 48, 85 and wraps at 256, so i = 7 gives 270 % 256 = 14. As 37 is odd, the sequence
  // takes 256 steps to repeat, and a shift by fewer places than that changes the bytes.
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>((i * 37 + 11) % 256);
  return bytes;
}

// A call made from the JSON text itself, as a page sends it.
Answer callText(BridgeApp& app, const std::string& command, const std::string& body) {
  // The body goes through exactly as given, where callNow would dump it from a JSON value. The
  // tests can therefore fix the text the host has to read.
  auto answer = app.call(app.callRequest(command, body));
  // The answer is read right below without running the loop, so it must have come by now. With no
  // response, readAnswer would leave ok false and the text empty.
  EXPECT_EQ(answer->answers, 1);
  return group_calls::readAnswer(*answer);
}

TEST(ByteArrayCommands, AnImageKeepsEveryByteOfALongArray) {
  BridgeApp app;
  app.run([&] {
    // All four counts are multiples of 4, so a row of count / 4 pixels uses up the array: 8 bytes
    // make a 2 by 1 image, and 1 << 18 bytes one of 65536 by 1.
    for (std::size_t count :
         {std::size_t{8}, std::size_t{64}, std::size_t{4096}, std::size_t{1} << 18}) {
      SCOPED_TRACE(count);
      const auto bytes = pattern(count);
      Answer made = callText(app, "plugin:image|new",
                             "{\"rgba\":" + nlohmann::json(bytes).dump() +
                                 ",\"width\":" + std::to_string(count / 4) + ",\"height\":1}");
      ASSERT_TRUE(made.ok) << made.text;
      // The answer to `new` is the image's resource id, which `rgba` takes as its `rid` to hand
      // the bytes back.
      Answer back = callNow(app, "plugin:image|rgba", {{"rid", made.value}});
      ASSERT_TRUE(back.ok);
      EXPECT_EQ(back.value.get<std::vector<std::uint8_t>>(), bytes);
    }
  });
}

TEST(ByteArrayCommands, AMenuIconKeepsEveryByteOfALongArray) {
  BridgeApp app;
  app.run([&] {
    // 16 by 16 pixels of four bytes make 1024 bytes, matching the width and height in the icon's
    // text.
    const auto pixels = pattern(std::size_t{16} * 16 * 4);
    const std::string icon =
        "{\"rgba\":" + nlohmann::json(pixels).dump() + ",\"width\":16,\"height\":16}";
    Answer item = callText(app, "plugin:menu|new",
                           "{\"kind\":\"Icon\",\"handler\":\"__CHANNEL__:5\",\"options\":{"
                           "\"text\":\"i\",\"icon\":" +
                               icon + "}}");
    ASSERT_TRUE(item.ok) << item.text;
    // One byte more than the 256 an 8 by 8 icon needs. Dropping the first makes the new icon start
    // with 48 instead of 11, so it cannot be mistaken for the beginning of the old one.
    const auto replaced = pattern(8 * 8 * 4 + 1);
    const std::vector<std::uint8_t> smaller(replaced.begin() + 1, replaced.end());
    Answer menu = callText(app, "plugin:menu|new",
                           "{\"kind\":\"Menu\",\"handler\":\"__CHANNEL__:5\",\"options\":{"
                           "\"items\":[[" +
                               item.value[0].dump() + ",\"Icon\"]]}}");
    ASSERT_TRUE(menu.ok) << menu.text;
    ASSERT_TRUE(callNow(app, "plugin:menu|set_as_window_menu", {{"rid", menu.value[0]}}).ok);

    // The icon is read from the menu bar the headless platform recorded, which shows that the
    // bytes got through the item, the menu and the window, not just through argument reading.
    const auto* bar = app.platform.menus()->menuBar("main");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->items.at(0).icon && bar->items.at(0).icon->image);
    EXPECT_EQ(bar->items[0].icon->image->pixels, pixels);

    Answer set = callText(app, "plugin:menu|set_icon",
                          "{\"rid\":" + item.value[0].dump() +
                              ",\"kind\":\"Icon\",\"icon\":{"
                              "\"rgba\":" +
                              nlohmann::json(smaller).dump() + ",\"width\":8,\"height\":8}}");
    ASSERT_TRUE(set.ok) << set.text;
    // Fetched again so that the check reads the bar as it stands after set_icon, not through the
    // pointer taken before it.
    bar = app.platform.menus()->menuBar("main");
    ASSERT_TRUE(bar->items.at(0).icon && bar->items.at(0).icon->image);
    EXPECT_EQ(bar->items[0].icon->image->pixels, smaller);
  });
}

// A bad byte alone, and at the end of a long run of good ones.
TEST(ByteArrayCommands, ABadByteGivesTheArgumentErrorWhereverItStands) {
  const struct Case {
    std::string element;
    std::string message;
  } cases[] = {
      {"256", "invalid value: integer `256`, expected u8"},
      {"-3", "invalid value: integer `-3`, expected u8"},
      {"0.5", "invalid type: floating point `0.5`, expected u8"},
      {"\"1\"", "invalid type: string \"1\", expected u8"},
      {"[1,2]", "invalid type: sequence, expected u8"},
  };
  // The dumped text is [11,48,...]. Cutting off its brackets leaves a bare list, to which a bad
  // element can be joined with a comma.
  const std::string good = nlohmann::json(pattern(1000)).dump();
  const std::string goodInside = good.substr(1, good.size() - 2);
  BridgeApp app;
  app.run([&] {
    for (const Case& c : cases) {
      for (const std::string& array :
           {"[" + c.element + "]", "[" + goodInside + "," + c.element + "]"}) {
        // The longest array with a bad element alone, [[1,2]], has 7 characters, so a length of 20
        // tells the two forms apart.
        SCOPED_TRACE(c.element + (array.size() > 20 ? " after 1000 bytes" : " alone"));
        Answer image =
            callText(app, "plugin:image|new", "{\"rgba\":" + array + ",\"width\":1,\"height\":1}");
        EXPECT_FALSE(image.ok);
        // The message is about the element although neither array fits a 1 by 1 image. It names
        // the argument `rgba` and the command without its plugin prefix.
        EXPECT_EQ(image.value, "invalid args `rgba` for command `new`: " + c.message);
        Answer icon = callText(app, "plugin:menu|new",
                               "{\"kind\":\"Icon\",\"handler\":\"__CHANNEL__:5\",\"options\":{"
                               "\"text\":\"i\",\"icon\":{\"rgba\":" +
                                   array + ",\"width\":1,\"height\":1}}}");
        EXPECT_FALSE(icon.ok);
        // Here the bytes lie inside the icon in `options`, so the error names that outer argument.
        // The part about the element stays the same as for the image.
        EXPECT_EQ(icon.value, "invalid args `options` for command `new`: " + c.message);
      }
    }
  });
}

}  // namespace
}  // namespace tesvine::commands
