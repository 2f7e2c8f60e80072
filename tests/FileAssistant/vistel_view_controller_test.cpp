// The picture gallery over local files: the title of a single picture, the
// save button that copies the shown picture into the photo album, and the
// chat-background mode that confirms a picture with "使用" instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FileAssistant/vistel_view_controller.h"
#include "platform/ui/assets_library.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

// Stands in for the chat's picture list: each index is a local file, so the gallery reads the path
// and has no use for the empty URL. The path lookup goes through at(), so an index outside files
// throws instead of reading past the end.
class LocalPictures : public fileassistant::VistelPhotoSource {
 public:
  std::vector<std::string> files;
  int numberOfPhotosForPhotoGallery(fileassistant::VistelViewController&) override {
    return static_cast<int>(files.size());
  }
  int photoGallerySourceTypeForPhotoAtIndex(fileassistant::VistelViewController&, int) override {
    return fileassistant::kVistelPhotoSourceLocal;
  }
  std::string photoGalleryUrlForPhotoSizeAtIndex(fileassistant::VistelViewController&, int, int) override {
    return "";
  }
  std::string photoGalleryFilePathForPhotoSizeAtIndex(fileassistant::VistelViewController&, int, int index) override {
    return files.at(index);
  }
};

// Gives each test an empty album folder under home and permission to write to it. The library
// folder is static state, so TearDown resets it before the base fixture goes down; otherwise a
// later test would still point at this album.
class LocalGallery : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    album = home.path() / "album";
    fs::create_directories(album);
    AssetsLibrary::setLibraryFolder(album);
    AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Authorized);
  }
  void TearDown() override {
    AssetsLibrary::setLibraryFolder({});
    ScreenFixture::TearDown();
  }
  std::string picture(const std::string& name, Color color) {
    const fs::path path = home.path() / name;
    // The stream is a temporary, so it is closed at the end of this statement and the file is
    // complete before its path is returned.
    std::ofstream(path, std::ios::binary) << *Image::filled(color, Size(120, 80))->pngData();
    return path.string();
  }
  size_t albumSize() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(album), fs::directory_iterator()));
  }
  fs::path album;
};

TEST_F(LocalGallery, OnePictureIsAPreviewThatSavesToTheAlbum) {
  LocalPictures source;
  source.files = {picture("head.png", Color::rgb255(200, 40, 40))};
  auto gallery = std::make_shared<fileassistant::VistelViewController>(&source, 0);
  showRoot(gallery);
  settle();
  EXPECT_EQ(gallery->title(), StringUtil::getLocalizableString("chats_talksession_message_photo_preview"));
  EXPECT_TRUE(gallery->isLoaded(0));
  EXPECT_TRUE(gallery->navigationItem().rightBarButtonItems.empty());
  // Showing the picture must not copy it; the count of 1 further down then comes from the save
  // alone.
  EXPECT_EQ(albumSize(), 0u);
  gallery->handleSaveTouch();
  settle();
  EXPECT_EQ(albumSize(), 1u);
  EXPECT_NE(screenText().find(StringUtil::getLocalizableString("save_success")), std::string::npos) << screenText();

  // Two pictures count; a missing file is not loaded and cannot be saved.
  source.files = {source.files[0], (home.path() / "gone.png").string()};
  // The start index counts from zero, so index 1 of two files gives the title "2/2".
  auto two = std::make_shared<fileassistant::VistelViewController>(&source, 1);
  showRoot(two);
  settle();
  EXPECT_EQ(two->title(), "2/2");
  // Picture 0 is loaded although picture 1 is the one shown.
  EXPECT_TRUE(two->isLoaded(0));
  EXPECT_FALSE(two->isLoaded(1));
  EXPECT_FALSE(two->savePhoto());
  settle();
  EXPECT_EQ(albumSize(), 1u);
}

// Outside a picker the confirmation still moves the picture and sets the
// flag; a picture that is not waiting in the background folder stays where
// it is.
TEST_F(LocalGallery, UseMovesOnlyAPictureWaitingInTheBackgroundFolder) {
  const fs::path folder = StringUtil::newChatBackgroudPath();
  // The third path begins with the folder's own path but climbs out through "..", so a plain
  // prefix comparison would take it for a picture inside.
  struct Case {
    const char* name;
    fs::path picked;
    bool moves;
  } cases[] = {
      {"waiting in the folder", folder / "TempChatBackground.jpg", true},
      {"elsewhere", home.path() / "elsewhere.jpg", false},
      {"through the parent", folder / ".." / "chatBackgroud" / ".." / "outside.jpg", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case leaves this file behind, and the later cases check that it does not exist.
    fs::remove(folder / "ChatBackground.jpg");
    std::ofstream(c.picked, std::ios::binary) << *Image::filled(Color::rgb255(10, 200, 10), Size(40, 40))->pngData();
    LocalPictures source;
    source.files = {c.picked.string()};
    auto gallery = std::make_shared<fileassistant::VistelViewController>(&source, 0);
    // Mode and path are set before the gallery is shown, since the empty title and the confirm
    // button depend on them.
    gallery->setIs_from_chatbackgroud(true);
    gallery->setImagePath(c.picked.string());
    showRoot(gallery);
    settle();
    EXPECT_EQ(gallery->title(), "");
    ASSERT_TRUE(gallery->navigationItem().rightBarButtonItem());
    EXPECT_EQ(gallery->navigationItem().rightBarButtonItem()->title, "使用");
    gallery->navigationItem().rightBarButtonItem()->press();
    settle();
    // The two checks together tell a move from a copy: the target appears and the picked file is
    // gone, or neither happens.
    EXPECT_EQ(fs::exists(folder / "ChatBackground.jpg"), c.moves);
    EXPECT_EQ(fs::exists(c.picked), !c.moves);
    EXPECT_EQ(albumSize(), 0u);
  }
}

}  // namespace
