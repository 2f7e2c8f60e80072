// Measuring and clearing the receive folder by class.
#include <filesystem>
#include <set>

#include "util/folder_size_and_list.h"
#include "transfer_fixture.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"

namespace {

namespace fs = std::filesystem;

// Writes six files of known sizes into the receive folder, has folderSizeAndList measure or clear
// them, and compares the outcome with the names left on disk and the picture and file totals in
// UserDefaults. Those totals are shared state, so a measuring or clearing call has to run before a
// test reads them. SetUp fills the folder once, and the tests that loop over cases fill it again
// before each clearing.
class FolderSizeTest : public transfertest::TransferFixture {
 protected:
  void SetUp() override {
    TransferFixture::SetUp();
    folder_ = StringUtil::newRcvFilePath();
    fill();
  }
  void fill() {
    // Starting from an empty folder keeps leftovers of an earlier case out of the sums.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const std::pair<const char*, size_t> files[] = {
        {"key.png", 100}, {"smallkey.png", 10}, {"clip.amr", 20}, {"doc.pdf", 300},
        {"smallnotes.txt", 7}, {"BIG.PNG", 50},
    };
    for (const auto& [name, size] : files) testsupport::writeFile(folder_ / name, std::string(size, 'x'));
  }
  // A set, because directory_iterator gives the entries in no fixed order.
  std::set<std::string> left() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_)) names.insert(e.path().filename().string());
    return names;
  }
  fs::path folder_;
};

TEST_F(FolderSizeTest, PicturesAndFilesAreSummedApart) {
  folderSizeAndList sizes;
  // smallkey.png (10) and clip.amr (20) belong to neither class, so the sum is 457 and not the 487
  // bytes on disk.
  EXPECT_EQ(sizes.getALLFileSizeLong(folder_.string()), 100 + 300 + 7 + 50);
  EXPECT_EQ(UserDefaults::getPicStorage(), 100);
  // BIG.PNG counts as a file and not as a picture; the "small" prefix keeps a .png out of the sums
  // but not smallnotes.txt.
  EXPECT_EQ(UserDefaults::getFileStorage(), 300 + 7 + 50);
  EXPECT_EQ(sizes.fileSizeAtPath((folder_ / "missing").string()), 0);
}

TEST_F(FolderSizeTest, ClearingTakesOnlyTheChosenClasses) {
  struct Case {
    bool pictures, files;
    std::set<std::string> left;
  } cases[] = {
      {true, false, {"smallkey.png", "clip.amr", "doc.pdf", "smallnotes.txt", "BIG.PNG"}},
      {false, true, {"key.png", "smallkey.png", "clip.amr"}},
      {true, true, {"smallkey.png", "clip.amr"}},
      {false, false, {"key.png", "smallkey.png", "clip.amr", "doc.pdf", "smallnotes.txt", "BIG.PNG"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pictures) + std::to_string(c.files));
    fill();
    folderSizeAndList::clearStorage(c.pictures, c.files);
    EXPECT_EQ(left(), c.left);
  }
}

TEST_F(FolderSizeTest, ClearingFreesWhatTheStoredTotalsSaidAndStoresWhatIsLeft) {
  // The clearing measures again by itself: the class cleared is gone from
  // the stored total by exactly its size, the other class is untouched.
  struct Case {
    bool pictures, files;
  } cases[] = {{true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pictures) + std::to_string(c.files));
    fill();
    folderSizeAndList sizes;
    // Measuring comes first because it stores the two totals read next.
    const int64_t total = sizes.getALLFileSizeLong(folder_.string());
    // A total that was never stored reads as -1, which keeps it apart from a real 0.
    const int64_t pictures = UserDefaults::getPicStorage().value_or(-1);
    const int64_t files = UserDefaults::getFileStorage().value_or(-1);
    folderSizeAndList::clearStorage(c.pictures, c.files);
    const int64_t after = UserDefaults::getPicStorage().value_or(-1) + UserDefaults::getFileStorage().value_or(-1);
    // With only pictures cleared: 457 before, 0 + 357 after, a difference of 100, the size of
    // key.png.
    EXPECT_EQ(total - after, (c.pictures ? pictures : 0) + (c.files ? files : 0));
    EXPECT_EQ(UserDefaults::getPicStorage().value_or(-1), c.pictures ? 0 : pictures);
    EXPECT_EQ(UserDefaults::getFileStorage().value_or(-1), c.files ? 0 : files);
  }
}


// When the receive folder cannot be made (a dangling link stands in its
// place, or the disk is full), the paths fall back to the user's own folder,
// which holds the databases: nothing there is measured or cleared.
TEST_F(FolderSizeTest, AReceiveFolderThatCannotBeMadeLeavesTheUsersFolderAlone) {
  const fs::path user = folder_.parent_path();
  fs::remove_all(folder_);
  fs::create_symlink(user / "nowhere" / "receiveFile", folder_);
  testsupport::writeFile(user / "orvix.sqlite", std::string(64, 'd'));
  testsupport::writeFile(user / "notes.pdf", std::string(32, 'n'));
  // The checks below mean something only while the fallback path is in use, so the test stops here
  // if it is not.
  ASSERT_NE(fs::path(StringUtil::newRcvFilePath()).filename(), "receiveFile");
  folderSizeAndList sizes;
  EXPECT_EQ(sizes.getALLFileSizeLong(folder_.string()), 0);
  EXPECT_FALSE(sizes.getFileList(folder_.string()).has_value());
  folderSizeAndList::clearStorage(true, true);
  EXPECT_TRUE(fs::exists(user / "orvix.sqlite"));
  EXPECT_TRUE(fs::exists(user / "notes.pdf"));
  // Removes the link itself, so the folder's place is free again.
  fs::remove(folder_);
}

}  // namespace
