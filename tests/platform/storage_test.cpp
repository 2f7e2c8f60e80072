// User defaults and the keychain: what is stored survives a restart, and
// nothing secret is readable on disk.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/keychain.h"
#include "platform/paths.h"
#include "platform/ui/pasteboard.h"
#include "platform/user_defaults.h"
#include "support/test_support.h"

using platform::Keychain;
using platform::UserDefaults;
using testsupport::TempDir;

// The inner block ends the first store before a second one opens the same file, so every value
// read below has come through the disk.
TEST(UserDefaultsTest, TypedValuesSurviveARestart) {
  TempDir dir;
  auto file = dir / "defaults.json";
  {
    UserDefaults d(file);
    d.setString("last_conn_ip", "10.0.0.7");
    d.setInteger("last_conn_port", 9002);
    d.setBool("is_logout", true);
    d.setDouble("ratio", 0.5);
    d.setObject("list", nlohmann::json::array({1, 2}));
    d.setObject("dict", {{"a", "b"}});
    d.setString("gone", "x");
    // The removal has to be saved as well, or the key would come back on reopening.
    d.removeObjectForKey("gone");
  }
  UserDefaults d(file);
  EXPECT_EQ(d.stringForKey("last_conn_ip"), "10.0.0.7");
  EXPECT_EQ(d.integerForKey("last_conn_port"), 9002);
  // A number read as a string answers its decimal text.
  EXPECT_EQ(d.stringForKey("last_conn_port"), "9002");
  EXPECT_TRUE(d.boolForKey("is_logout"));
  EXPECT_DOUBLE_EQ(d.doubleForKey("ratio"), 0.5);
  EXPECT_EQ(d.arrayForKey("list"), nlohmann::json::array({1, 2}));
  EXPECT_EQ(d.dictionaryForKey("dict")["a"], "b");
  EXPECT_FALSE(d.objectForKey("gone"));
  // Absent keys and keys of another kind answer the empty value.
  EXPECT_EQ(d.stringForKey("none"), "");
  EXPECT_EQ(d.integerForKey("none"), 0);
  EXPECT_FALSE(d.boolForKey("none"));
  // The key exists but holds an object, so asking for an array gives an empty one.
  EXPECT_TRUE(d.arrayForKey("dict").empty());
}

TEST(UserDefaultsTest, CorruptFileIsReplacedByAnEmptyStore) {
  TempDir dir;
  auto file = dir / "defaults.json";
  // The JSON breaks off before the value, as after an interrupted write.
  testsupport::writeFile(file, "{\"half\": ");
  UserDefaults d(file);
  EXPECT_TRUE(d.recoveredFromCorruptFile());
  EXPECT_FALSE(d.objectForKey("half"));
  d.setString("k", "v");
  // The first store is still alive here, so the value must have reached the file during setString
  // and not in a destructor.
  UserDefaults again(file);
  EXPECT_FALSE(again.recoveredFromCorruptFile());
  EXPECT_EQ(again.stringForKey("k"), "v");
  EXPECT_TRUE(std::filesystem::exists(dir / "defaults.json.corrupt"));
}

TEST(UserDefaultsTest, StandardStoreFollowsTheHomeFolder) {
  TempDir a, b;
  platform::Paths::setHomeFolder(a.path());
  // The standard store is fetched anew after each change of home folder; the test keeps no
  // reference to it across a change.
  UserDefaults::standard().setString("k", "in-a");
  platform::Paths::setHomeFolder(b.path());
  EXPECT_EQ(UserDefaults::standard().stringForKey("k"), "");
  platform::Paths::setHomeFolder(a.path());
  EXPECT_EQ(UserDefaults::standard().stringForKey("k"), "in-a");
  EXPECT_TRUE(std::filesystem::exists(a / "Library/Preferences/defaults.json"));
}

TEST(KeychainTest, ItemsRoundTripAcrossInstancesAndAreNeverInTheClear) {
  TempDir dir;
  const std::string secret = "p@ssw0rd-Quendal-1234";
  {
    Keychain k(dir.path());
    ASSERT_TRUE(k.setPassword("LoginPasscode", "10025", secret));
    ASSERT_TRUE(k.setPassword("gesturePasscode", "10025", "e14fcd72fc01736928c70c08a0328de5"));
  }
  // A new instance has just the folder to go by, so it must find both the key and the sealed items
  // there.
  Keychain k(dir.path());
  EXPECT_EQ(k.password("LoginPasscode", "10025"), secret);
  EXPECT_FALSE(k.password("LoginPasscode", "other"));
  // Goes through every entry in the folder, the key file included, so a clear copy left anywhere
  // in it would be found.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    auto bytes = testsupport::readFile(entry.path());
    EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path();
    // The first twelve characters are enough, since a full clear copy would contain them.
    EXPECT_EQ(bytes.find("e10adc3949ba"), std::string::npos) << entry.path();
  }
  struct stat st {};
  ASSERT_EQ(stat((dir / "keychain.key").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: the owner may read and write,
  // others nothing.
  EXPECT_EQ(st.st_mode & 0777, 0600);
  EXPECT_TRUE(k.deletePassword("LoginPasscode", "10025"));
  EXPECT_FALSE(k.password("LoginPasscode", "10025"));
  // Deleting what is already gone answers false.
  EXPECT_FALSE(k.deletePassword("LoginPasscode", "10025"));
}

TEST(KeychainTest, TamperedOrMovedItemsDoNotOpen) {
  TempDir dir;
  {
    Keychain k(dir.path());
    ASSERT_TRUE(k.setPassword("svc", "alice", "secret-a"));
  }
  // Move alice's sealed item under bob's name: the account is bound into
  // the seal, so it must not open.
  auto items = nlohmann::json::parse(testsupport::readFile(dir / "keychain.json"));
  // The file maps service to account to sealed text. Bob gets his copy before alice's is altered,
  // so his fails for the name alone and hers for the changed character alone.
  items["svc"]["bob"] = items["svc"]["alice"];
  std::string sealed = items["svc"]["alice"];
  // Replaces one character in the middle, using B where it is already A, so that the text really
  // changes.
  sealed[sealed.size() / 2] = sealed[sealed.size() / 2] == 'A' ? 'B' : 'A';
  items["svc"]["alice"] = sealed;
  // Written before the keychain below is opened, so that it starts from the altered items.
  testsupport::writeFile(dir / "keychain.json", items.dump());
  Keychain k(dir.path());
  EXPECT_FALSE(k.password("svc", "bob"));
  EXPECT_FALSE(k.password("svc", "alice"));
}

namespace {

// A name of the longest length a file system takes is still written
// atomically (its temporary file's name is shortened, not the target's).
TEST(AtomicFileTest, TheLongestNameIsWrittenWhole) {
  testsupport::TempDir dir;
  // The character takes three bytes in UTF-8. The loop stops at 83 of them, 249 bytes, because
  // another would make 252; the extension brings the name to 253.
  std::string name;
  while (name.size() + 3 <= 251) name += "报";
  name += ".zip";
  ASSERT_LE(name.size(), 255u);
  // Many file systems limit a name to 255 bytes. This lower bound keeps the name so close to it
  // that a suffix of eight bytes or more would not fit.
  ASSERT_GT(name.size(), 247u);
  ASSERT_TRUE(platform::writeFileAtomically(dir / name, "bytes"));
  EXPECT_EQ(platform::readWholeFile(dir / name).value_or(""), "bytes");
  // Exactly one entry may remain, which shows that no temporary file is left behind.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string(), name);
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

}  // namespace

TEST(NamedPasteboardTest, ItemsOutliveTheRunAndABrokenBoardReadsEmpty) {
  using platform::ui::NamedPasteboard;
  TempDir a, b, c;
  platform::Paths::setHomeFolder(a.path());
  // Without leave to create it, a board that has no file yet is null.
  EXPECT_EQ(NamedPasteboard::pasteboardWithName("board", false), nullptr);
  NamedPasteboard* board = NamedPasteboard::pasteboardWithName("board", true);
  ASSERT_NE(board, nullptr);
  // The explicit length keeps the zero byte and the 0xFF after it, so the board is tested with
  // data that is neither a C string nor valid UTF-8.
  const std::string bytes("AA:BB\0\xff", 7);
  ASSERT_TRUE(board->setDataForPasteboardType(bytes, "type"));
  EXPECT_EQ(NamedPasteboard::pasteboardWithName("board", false), board);
  // Another run: the board of a home folder holding the same file.
  std::filesystem::copy(a / "Library", c / "Library", std::filesystem::copy_options::recursive);
  // In the first folder the live board itself would be returned, as just checked. A different home
  // folder forces a new object that reads the copied file.
  platform::Paths::setHomeFolder(c.path());
  NamedPasteboard* again = NamedPasteboard::pasteboardWithName("board", false);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, board);
  EXPECT_EQ(again->dataForPasteboardType("type"), bytes);
  EXPECT_FALSE(again->dataForPasteboardType("other"));
  // A broken file gives an empty board; names that are no plain names give none.
  testsupport::writeFile(b / "Library/Pasteboards/board.json", "{\"type\": \"zz");
  platform::Paths::setHomeFolder(b.path());
  NamedPasteboard* broken = NamedPasteboard::pasteboardWithName("board", false);
  ASSERT_NE(broken, nullptr);
  EXPECT_FALSE(broken->dataForPasteboardType("type"));
  // Creation is allowed here, so null can come only from the name. Separators and dots are refused
  // because they could lead out of the boards' folder.
  for (const char* name : {"", "..", "../x", "a/b"}) EXPECT_EQ(NamedPasteboard::pasteboardWithName(name, true), nullptr) << name;
}
