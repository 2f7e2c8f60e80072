// The file viewer of a file message: its title, what it shows of a file it
// can or cannot show, and the open-in menu of its share button.
#include <fstream>

#include "FileAssistant/look_file_view_controller.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/preview_controller.h"
#include "platform/ui/web_view.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"

namespace {

using namespace platform::ui;

class LookFileScreenTest : public testsupport::ScreenFixture {
 protected:
  void TearDown() override {
    DocumentInteractionController::setInstalledApplications({});
    ScreenFixture::TearDown();
  }
  std::shared_ptr<LookFileViewController> open(const std::string& name, const std::string& body,
                                               const std::string& size) {
    auto record = std::make_shared<ConvRecord>();
    record->msg_type = 4;
    record->file_name = name;
    record->msg_body = body;
    record->file_size = size;
    auto file = std::make_shared<FileRecord>();
    file->setConvRecord(record);
    auto viewer = std::make_shared<LookFileViewController>();
    viewer->setFileRecord(file);
    showRoot(std::make_shared<ViewController>());
    navigation().pushViewController(viewer, false);
    settle();
    return viewer;
  }
};

TEST_F(LookFileScreenTest, TheTitleIsTheNameAsSentAndAFileItCannotShowIsNamedWithItsSize) {
  struct Case {
    const char* size;
    std::string shown;
  } cases[] = {{"2048", "report.pdf\nsize: 2.00K"},
               {"", "report.pdf\nsize: 0B"},
               {"1073741824", "report.pdf\nsize: 1.00G"},
               {"5368709120", "report.pdf\nsize: 5.00G"},
               {"12x", "report.pdf\nsize: 0B"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    auto viewer = open("report.pdf", "k9_1", c.size);  // no local copy
    EXPECT_EQ(viewer->title(), "report.pdf");
    EXPECT_EQ(viewer->shownKind(), PreviewKind::Other);
    EXPECT_EQ(viewer->infoLabel().text, c.shown);
    EXPECT_NE(screenText().find("size: "), std::string::npos) << screenText();
    navigation().popToRootViewControllerAnimated(false);
    settle();
  }
}

TEST_F(LookFileScreenTest, ALocalCopyNamedByTheKeyShowsItsText) {
  // A body without "_" is the key as a whole.
  std::ofstream(std::filesystem::path(StringUtil::newRcvFilePath()) / "notes_abc.txt") << "agenda for monday";
  auto viewer = open("notes.txt", "abc", "17");
  EXPECT_EQ(viewer->title(), "notes.txt");
  EXPECT_EQ(viewer->shownKind(), PreviewKind::Text);
  EXPECT_NE(screenText().find("agenda for monday"), std::string::npos) << screenText();
}

// The web view over the preview shows a page once it has loaded; a file of
// another kind, or one that is missing, takes the web view away and the
// preview under it shows the file.
TEST_F(LookFileScreenTest, APageShowsInTheWebViewAndAnotherKindInThePreviewUnderIt) {
  const auto folder = std::filesystem::path(StringUtil::newRcvFilePath());
  std::ofstream(folder / "minutes_k2.html") << "<html><body><p>Minutes of the board</p></body></html>";
  std::ofstream(folder / "notes_k3.txt") << "agenda for tuesday";
  struct Case {
    const char* name;
    const char* body;
    bool webShown;       // the web view (tag 100) is there and shown
    const char* seen;    // what the person reads
  } cases[] = {
      {"minutes.html", "k2", true, "Minutes of the board"},
      {"notes.txt", "k3", false, "agenda for tuesday"},
      {"gone.html", "k4", false, "gone.html\nsize: 2.00K"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto viewer = open(c.name, c.body, "2048");
    View* web = viewer->view()->viewWithTag(LookFileViewController::kFileWebViewTag);
    if (c.webShown) {
      ASSERT_NE(web, nullptr);
      EXPECT_FALSE(web->hidden);
      auto* page = dynamic_cast<WebView*>(web);
      ASSERT_NE(page, nullptr);
      // A wide page is fitted to the screen and can be pinched.
      EXPECT_TRUE(page->scalesPageToFit);
      EXPECT_TRUE(page->multipleTouchEnabled);
      EXPECT_EQ(screenText().find("size: "), std::string::npos) << screenText();
    } else {
      EXPECT_EQ(web, nullptr);
    }
    EXPECT_NE(screenText().find(c.seen), std::string::npos) << screenText();
    navigation().popToRootViewControllerAnimated(false);
    settle();
  }
}

TEST_F(LookFileScreenTest, ShareOpensTheOpenInMenuAndEachRequestReplacesTheLast) {
  DocumentInteractionController::setInstalledApplications({"Reader"});
  std::ofstream(std::filesystem::path(StringUtil::newRcvFilePath()) / "plan_k1.pdf") << "%PDF-1.4";
  auto viewer = open("plan.pdf", "k1_7", "8");
  auto share = viewer->navigationItem().rightBarButtonItem();
  ASSERT_TRUE(share);
  share->press();
  settle();
  auto first = viewer->interactionController();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isMenuVisible());
  EXPECT_EQ(first->url().filename(), "plan_k1.pdf");
  EXPECT_NE(screenText().find("Reader"), std::string::npos) << screenText();
  first->dismissMenuAnimated(false);
  settle();
  share->press();
  settle();
  auto second = viewer->interactionController();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_TRUE(second->isMenuVisible());
  second->dismissMenuAnimated(false);
  settle();
}

}  // namespace
