// The IM file layout: names, folder creation, avatar clean-up, log pruning
// and the one sanitiser for outside text in paths.
#include <filesystem>

#include "util/StringUtil.h"
#include "util/safe_path.h"
#include "util_fixture.h"

namespace fs = std::filesystem;
using testsupport::writeFile;

namespace utiltest {

// Adds nothing to UtilTest but a suite name of its own. documents(), userDir() and services_ are
// inherited, and gtest builds a new fixture object for each test.
class PathsTest : public UtilTest {};

TEST_F(PathsTest, LayoutForUser10025) {
  const fs::path home = documents();
  EXPECT_EQ(StringUtil::getHomeDir(), home.string());
  EXPECT_EQ(StringUtil::getLogFilePath(), (home / "Orvix.log").string());
  EXPECT_EQ(StringUtil::getFileDir(), (home / "10025").string());
  EXPECT_EQ(StringUtil::getDataDbFilePath(), (home / "10025/orvix.sqlite").string());
  EXPECT_EQ(StringUtil::getDownloadorvixUserDbPath(), (home / "10025/orvix_user.sqlite").string());
  EXPECT_EQ(StringUtil::getZipDbFilePath(), (home / "10025/Orvix_encrypt.zip").string());

  // Shows that the getters above merely compute strings. ASSERT is used because the is_directory
  // check below proves nothing if the folder was there already.
  ASSERT_FALSE(fs::exists(home / "10025"));
  EXPECT_EQ(StringUtil::newLogoPath(), (home / "10025/logo").string());
  EXPECT_TRUE(fs::is_directory(home / "10025/logo"));  // both levels made

  // The second argument does not reach the file name: "anything", "7" and "x" all give the same
  // fixed _0 ending in this group of calls.
  EXPECT_EQ(StringUtil::getLogoFilePathByAndLogo("10025", "anything"),
            (home / "10025/logo/10025_0.png").string());
  EXPECT_EQ(StringUtil::getOfflineLogoFilePathByAndLogo("10025", "7"),
            (home / "10025/logo/10025_0.png").string());
  EXPECT_EQ(StringUtil::getBigLogoFilePathByAndLogo("10025", "x"),
            (home / "10025/logo/10025_big_0.png").string());
  EXPECT_EQ(StringUtil::getMicroLogoFilePathByAndLogo("10025", "x"),
            (home / "10025/logo/10025_micro_0.png").string());
  EXPECT_EQ(StringUtil::getEmpLogoPath("12"), (home / "10025/logo/12.png").string());

  EXPECT_EQ(StringUtil::newRcvFilePath(), (home / "10025/receiveFile").string());
  EXPECT_EQ(StringUtil::newRcvFileTemPath(), (home / "10025/receiveTempFile").string());
  EXPECT_EQ(StringUtil::newChatBackgroudPath(), (home / "10025/chatBackgroud").string());
  EXPECT_EQ(StringUtil::newPomvelPath(), (home / "10025/pomvelFile").string());
  EXPECT_EQ(StringUtil::newAppIconPathWithAppid("88"), (home / "10025/appIcons/88").string());
  EXPECT_TRUE(fs::is_directory(home / "10025/appIcons/88"));
  // The update notes lie beside the user's folder, not inside it, so they are not tied to user
  // 10025.
  EXPECT_EQ(StringUtil::getUpdateInfoFilePath(), (home / "updateInfo/ios_2.1.0.txt").string());
  EXPECT_TRUE(StringUtil::isFilePathExist());

  // A name gains the .png ending, but an empty name stays empty instead of becoming a bare ".png".
  EXPECT_EQ(StringUtil::getDetailMergedGroupLogoName("g77"), "g77.png");
  EXPECT_EQ(StringUtil::getDetailMergedGroupLogoName(""), "");
}

TEST_F(PathsTest, FolderThatCannotBeMadeFallsBackToTheUserFolder) {
  fs::create_directories(userDir());
  writeFile(userDir() / "logo", "a plain file stands in the way");
  // An existing file counts as present, exactly as the layout expects.
  EXPECT_TRUE(StringUtil::createFolderForPath((userDir() / "logo").string()));
  // blocker is a plain file, so no directory can be made beneath it and the call has to report
  // failure.
  writeFile(userDir() / "blocker", "x");
  EXPECT_FALSE(StringUtil::createFolderForPath((userDir() / "blocker/inner").string()));
  // A plain file where the user's folder belongs: no folder can be made
  // under it, so the paths fall back to the user's folder path itself.
  fs::remove_all(userDir());
  // The folder was removed first because a file cannot take the name of an existing directory.
  writeFile(userDir(), "in the way");
  // The fallback is returned although a plain file has that path, so a caller may not assume that
  // the result is a usable directory.
  EXPECT_EQ(StringUtil::newLogoPath(), userDir().string());
  EXPECT_EQ(StringUtil::newRcvFileTemPath(), userDir().string());
}

TEST_F(PathsTest, DeleteUserLogoRemovesOnlyThatEmployeesAvatars) {
  const fs::path logo = StringUtil::newLogoPath();
  // Near misses around id 12: 123_0.png shares the leading digits, 12.png lacks the underscore,
  // 12_0.jpg has another ending and 7_0.png belongs to another id.
  for (const char* name : {"12_0.png", "12_big_0.png", "12_micro_0.png", "123_0.png", "12.png",
                           "12_0.jpg", "7_0.png"}) {
    writeFile(logo / name, "x");
  }
  StringUtil::deleteUserLogoIfExist("12");
  // A set is used because directory_iterator yields entries in no fixed order.
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(logo)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"123_0.png", "12.png", "12_0.jpg", "7_0.png"}));
}

TEST_F(PathsTest, ClearLogFileKeepsTheSevenNewestEngineLogs) {
  const fs::path home = documents();
  for (int day = 1; day <= 10; ++day) {
    char name[32];
    // The zero-padded day makes name order equal to date order, and the files are also written in
    // that order, so both ways of finding the newest agree.
    std::snprintf(name, sizeof name, "client2014-01-%02d.log", day);
    writeFile(home / name, "x");
  }
  // These two neither count towards the seven nor get removed: one has the wrong ending, the other
  // the wrong beginning.
  writeFile(home / "client.txt", "x");
  writeFile(home / "old-client.log", "x");
  StringUtil::clearLogFile();
  for (int day = 1; day <= 10; ++day) {
    char name[32];
    std::snprintf(name, sizeof name, "client2014-01-%02d.log", day);
    // Ten logs less the seven kept leaves three to go, so days 1 to 3 vanish and 4 to 10 stay.
    EXPECT_EQ(fs::exists(home / name), day >= 4) << name;
  }
  EXPECT_TRUE(fs::exists(home / "client.txt"));
  EXPECT_TRUE(fs::exists(home / "old-client.log"));
  // Seven or fewer: nothing more goes.
  StringUtil::clearLogFile();
  // Day 4 is now the oldest of the seven, hence the first that a wrong second pass would take.
  EXPECT_TRUE(fs::exists(home / "client2014-01-04.log"));
}

// Separators, backslashes and line breaks turn into underscores. The dots of "../../etc" may stay,
// since without a slash they cannot climb. A name that is empty, "." or ".." as a whole becomes
// "_".
TEST_F(PathsTest, SanitiserKeepsOneSafeComponent) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"10025", "10025"},       {"../../etc", ".._.._etc"}, {"..", "_"},
      {".", "_"},               {"", "_"},                  {"/abs/path", "_abs_path"},
      {"a\\b", "a_b"},          {"a\nb", "a_b"},            {"张三.png", "张三.png"},
      {"..hidden", "..hidden"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(util::safeFileComponent(c.in), c.out) << c.in;
    EXPECT_TRUE(util::isSafeFileComponent(util::safeFileComponent(c.in)));
  }
  // Long names are cut on a character boundary.
  const std::string longName(300, 'a');
  EXPECT_EQ(util::safeFileComponent(longName).size(), 255u);
  std::string hanzi;
  for (int i = 0; i < 100; ++i) hanzi += "张";
  EXPECT_EQ(util::safeFileComponent(hanzi).size(), 255u);  // 85 whole characters
}

TEST_F(PathsTest, OutsideTextNeverLeavesItsFolder) {
  services_->user = "../escape";
  // The parent must be exactly the documents folder, which holds only if the whole user id ended
  // up as one path component.
  EXPECT_EQ(fs::path(StringUtil::getFileDir()).parent_path(), documents());
  // Back to 10025, so that the logo path and userDir() compared below belong to the same user.
  services_->user = "10025";
  const fs::path logo = StringUtil::newLogoPath();
  // A slash that survived in an id would add a level and change parent_path(), so comparing the
  // parent catches both climbing and nesting.
  for (const char* id : {"../../x", "/etc/passwd", "..", "a/../../b"}) {
    EXPECT_EQ(fs::path(StringUtil::getLogoFilePathByAndLogo(id, "0")).parent_path(), logo) << id;
    EXPECT_EQ(fs::path(StringUtil::getMergedGroupLogoPathWithName(id)).parent_path(), logo) << id;
    EXPECT_EQ(fs::path(StringUtil::newAppIconPathWithAppid(id)).parent_path(),
              userDir() / "appIcons")
        << id;
  }
  // keep.txt lies one level above the avatar folder, just where "../keep.txt" would lead from
  // there.
  writeFile(userDir() / "keep.txt", "x");
  StringUtil::deleteMergedGroupLogoByName("../keep.txt");
  EXPECT_TRUE(fs::exists(userDir() / "keep.txt"));
}

TEST_F(PathsTest, TransferMovesFlatFilesIntoTheirFolders) {
  fs::create_directories(userDir() / "old");
  writeFile(userDir() / "12_0.png", "a");
  writeFile(userDir() / "photo.jpg", "b");
  writeFile(userDir() / "orvix.sqlite", "c");
  writeFile(userDir() / "old/inside.txt", "d");
  StringUtil::transferFileToNewDir();
  // The avatar goes to logo and the other picture to receiveFile, while the database and the
  // contents of a subfolder stay where they are.
  EXPECT_TRUE(fs::exists(userDir() / "logo/12_0.png"));
  EXPECT_TRUE(fs::exists(userDir() / "receiveFile/photo.jpg"));
  EXPECT_TRUE(fs::exists(userDir() / "orvix.sqlite"));
  EXPECT_TRUE(fs::exists(userDir() / "old/inside.txt"));
  // Once the folders exist it does nothing.
  // A picture already in the avatar folder is kept over an older flat copy.
  fs::remove_all(userDir() / "receiveFile");
  // receiveFile has just been removed so that the set of folders is incomplete. With all of them
  // present the call does nothing, and the clash between the two copies would not be put to the
  // test.
  writeFile(userDir() / "logo/13_0.png", "newer");
  writeFile(userDir() / "13_0.png", "older");
  StringUtil::transferFileToNewDir();
  EXPECT_EQ(testsupport::readFile(userDir() / "logo/13_0.png"), "newer");

  // The call before this one has brought the folders back, so this flat file must stay where it
  // is.
  writeFile(userDir() / "later.txt", "e");
  StringUtil::transferFileToNewDir();
  EXPECT_TRUE(fs::exists(userDir() / "later.txt"));
}

}  // namespace utiltest
