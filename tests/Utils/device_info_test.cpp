// Device facts: the identifier from the hardware address, the stored push
// token, the screen size, and the high-density picture paths.
#include <gtest/gtest.h>

#include <filesystem>

#include "Utils/device_info.h"
#include "platform/bundle.h"
#include "platform/carrier.h"
#include "platform/paths.h"
#include "platform/user_defaults.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

TEST(DeviceInfo, IdentifierTokenAndScreen) {
  // A machine may have no readable hardware address, so both outcomes are accepted: twelve
  // characters without separators whose MD5 is the identifier, or no identifier at all.
  const auto mac = DeviceInfo::MacAddress();
  if (mac) {
    EXPECT_EQ(mac->size(), 12u);
    EXPECT_EQ(DeviceInfo::getUDID(), DeviceInfo::MD5(*mac));
    EXPECT_EQ(DeviceInfo::getUDID(), DeviceInfo::getMHID());
  } else {
    EXPECT_EQ(DeviceInfo::getUDID(), std::nullopt);
  }
  // The well-known MD5 test value for "abc", in lower-case hex.
  EXPECT_EQ(DeviceInfo::MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(DeviceInfo::getDeviceSize(), "640*1136");
  EXPECT_TRUE(DeviceInfo::IsRetinaDisplay());
  // This relies on no carrier being set in the shared object, which is why the carrier test below
  // clears it when it ends.
  EXPECT_EQ(DeviceInfo::cellularProvider(), "WIFI");
  EXPECT_GT(DeviceInfo::availableMemory(), 0);

  testsupport::TempDir home;
  const fs::path before = platform::Paths::homeFolder();
  // The home folder is shared by the whole process. An empty one ensures that no token is stored
  // yet, and the former one is put back at the end.
  platform::Paths::setHomeFolder(home.path());
  // A token that was never stored reads as the text "(null)", not as an empty string, so callers
  // cannot test for emptiness.
  EXPECT_EQ(DeviceInfo::getDeviceToken(), "(null)");
  platform::UserDefaults::standard().setString("deviceToken", "abc123");
  EXPECT_EQ(DeviceInfo::getDeviceToken(), "abc123");
  platform::Paths::setHomeFolder(before);
}

// The files are added one at a time, so each check shows what is still missing: first the options
// list, then the "@2x" picture. The full path changes only once both exist.
TEST(DeviceInfo, HighDensityPicturesOnlyWhenSwitchedOnAndPresent) {
  testsupport::TempDir resources;
  const fs::path before = platform::Bundle::main().resourcePath();
  platform::Bundle::main().setResourcePath(resources.path());
  const fs::path picture = resources.path() / "bg.png";
  testsupport::writeFile(picture, "x");
  EXPECT_EQ(DeviceInfo::resultHighOrLowImagePath(picture.string()), picture.string());  // no options list
  EXPECT_EQ(DeviceInfo::result2xImagePath("bg"), "bg");
  // Both lists are written with the same content, so the result does not depend on which of them
  // the screen size selects.
  testsupport::writeFile(resources.path() / "ReaderUIOptionsForiPhone5.json", R"({"UseRetinaResources": true})");
  testsupport::writeFile(resources.path() / "ReaderUIOptions.json", R"({"UseRetinaResources": true})");
  EXPECT_EQ(DeviceInfo::resultHighOrLowImagePath(picture.string()), picture.string());  // no "@2x" file
  testsupport::writeFile(resources.path() / "bg@2x.png", "x");
  EXPECT_EQ(DeviceInfo::resultHighOrLowImagePath(picture.string()), (resources.path() / "bg@2x.png").string());
  EXPECT_EQ(DeviceInfo::result2xImagePath("bg"), "bg@2x");
  platform::Bundle::main().setResourcePath(before);
}

// The switch as the options list may write it: a flag, a number or a text.
TEST(DeviceInfo, HighDensitySwitchReadsTextFlagsAsTheListDoes) {
  testsupport::TempDir resources;
  const fs::path before = platform::Bundle::main().resourcePath();
  platform::Bundle::main().setResourcePath(resources.path());
  const struct {
    const char* value;
    bool on;
  } cases[] = {{"true", true},     {"false", false},  {"\"YES\"", true}, {"\"yes\"", true}, {"\"true\"", true},
               {"\"1\"", true},    {"\" 007\"", true}, {"\"0\"", false}, {"\"NO\"", false}, {"\"\"", false},
               {"\"false\"", false}, {"1", true},       {"0", false},     {"null", false}};
  for (const auto& c : cases) {
    // The value is spliced in as raw JSON, so text cases carry their own quotes. That separates
    // the number 1 from the text "1".
    const std::string list = std::string(R"({"UseRetinaResources": )") + c.value + "}";
    testsupport::writeFile(resources.path() / "ReaderUIOptionsForiPhone5.json", list);
    testsupport::writeFile(resources.path() / "ReaderUIOptions.json", list);
    // No picture exists in this folder, yet the name changes: result2xImagePath follows the switch
    // alone, unlike resultHighOrLowImagePath, which also looks for the file. As the lists are
    // rewritten for each case, a value remembered from an earlier call would fail here.
    EXPECT_EQ(DeviceInfo::result2xImagePath("bg"), c.on ? "bg@2x" : "bg") << c.value;
  }
  platform::Bundle::main().setResourcePath(before);
}

}  // namespace

namespace {

// The country code comes first and the network code is appended: "460" and "00" give "46000".
// Without a network code the country code stands alone, but a missing or empty country code gives
// "WIFI" even when a network code is there.
TEST(DeviceInfo, CarrierCodesOrWifiWithoutASim) {
  struct Case {
    std::optional<platform::CarrierCodes> carrier;
    const char* provider;
  } cases[] = {
      {std::nullopt, "WIFI"},
      {platform::CarrierCodes{"460", "00"}, "46000"},
      {platform::CarrierCodes{"460", std::nullopt}, "460"},
      {platform::CarrierCodes{std::nullopt, "01"}, "WIFI"},
      {platform::CarrierCodes{"", "01"}, "WIFI"},
  };
  for (const Case& c : cases) {
    platform::Carrier::shared().setSubscriberCellularProvider(c.carrier);
    EXPECT_EQ(DeviceInfo::cellularProvider(), c.provider);
  }
  // The carrier object is shared, and the last case would otherwise stay set for later tests.
  platform::Carrier::shared().setSubscriberCellularProvider(std::nullopt);
}

// A number that is not in the table falls back to the unknown model of its family, so "iPad7,3"
// gives "Unknown iPad". Both PC processor names mean the simulator, and any other text, the empty
// one included, is returned unchanged.
TEST(DeviceInfo, ModelNamesByMachineIdentifier) {
  struct Case {
    const char* machine;
    const char* model;
  } cases[] = {
      {"iPhone6,2", "iPhone 5s"},      {"iPhone3,3", "iPad 3"},       {"iPad4,5", "iPad Mini 2G"},
      {"iPod5,1", "iPod Touch 5G"},    {"iPhone9,1", "Unknown iPhone"}, {"iPad7,3", "Unknown iPad"},
      {"iPod9,1", "Unknown iPod"},     {"x86_64", "Simulator"},       {"i386", "Simulator"},
      {"aarch64", "aarch64"},          {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DeviceInfo::platformStringFor(c.machine), c.model) << c.machine;
  // The real machine name varies with the host, so only its presence and its agreement with the
  // table lookup can be checked.
  EXPECT_FALSE(DeviceInfo::platform().empty());
  EXPECT_EQ(DeviceInfo::platformString(), DeviceInfo::platformStringFor(DeviceInfo::platform()));
}

}  // namespace
