// The look of a file assistant row by the record's transfer state, and the
// "file does not exist" notice: where it sits and that it goes by itself.
#include <gtest/gtest.h>

#include <chrono>

#include "FileAssistant/file_assistant_util.h"
#include "FileAssistant/file_rows.h"
#include "platform/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_view.h"
#include "store/records/conv_record.h"
#include "support/screen_fixture.h"
#include "util/ui/screen_services.h"

namespace {

using namespace platform::ui;
using Cell = fileassistant::FileAssistantListCell;

// A record's flags and the edit mode, with the look the row must take from them. Expired text,
// details (time and source), bar and button are stated separately, since they do not simply follow
// one another.
struct StateCase {
  const char* what;
  int msgFlag, sendFlag, downloadFlag;
  bool edit;
  bool expiredShown, detailsShown, barShown, buttonShown;
  const char* title;  // the action button's text key; "" leaves it alone
};

// A received file goes by its download flag alone, so a send flag of 2 changes nothing there,
// while for a sent file it means uploading. A sent file with send flag 5 is marked expired, yet
// with download flag 1 it keeps its open button. Edit mode takes away the button and the bar and
// brings time and source back, even in the middle of a download.
const StateCase kStateCases[] = {
    {"received, not downloaded", 1, 1, 0, false, false, true, false, true, "download"},
    {"received ignores an upload state", 1, 2, 0, false, false, true, false, true, "download"},
    {"received, failed", 1, 1, 4, false, false, true, false, true, "download"},
    {"received, stopped", 1, 1, 5, false, false, true, false, true, "download"},
    {"received, on disk", 1, 1, 1, false, false, true, false, true, "file_browse"},
    {"downloading", 1, 1, 3, false, false, false, true, true, "file_stop"},
    {"downloading in edit mode: bar hidden, no button", 1, 1, 3, true, false, true, false, false, "file_stop"},
    {"expired hides the button outside edit mode", 1, 1, 6, false, true, true, false, false, ""},
    {"sent, uploading shows the bar", 0, 2, 0, false, false, false, true, true, "download"},
    {"sent, acknowledged", 0, 1, 1, false, false, true, false, true, "file_browse"},
    {"sent, expired but on disk keeps the open button", 0, 5, 1, false, true, true, false, true, "file_browse"},
    {"sent, expired and gone", 0, 5, 6, false, true, true, false, false, ""},
    {"edit mode hides every button", 1, 1, 1, true, false, true, false, false, "file_browse"},
};

// The fixture brings the home folder, the resources and the language.
class FileStateLabelsTest : public testsupport::ScreenFixture, public ::testing::WithParamInterface<StateCase> {};
using FileStateSourceTest = testsupport::ScreenFixture;
using FileNoticeTest = testsupport::ScreenFixture;

TEST_P(FileStateLabelsTest, RowLookFollowsTheRecord) {
  const StateCase& c = GetParam();
  // A new row for each case, so the look comes from this one call and from nothing an earlier
  // state left behind.
  Cell cell("CellName");
  ConvRecord r;
  r.msg_type = 4;
  r.msg_flag = c.msgFlag;
  r.send_flag = c.sendFlag;
  r.download_flag = c.downloadFlag;
  r.conv_title = "Team";
  FileAssistantUtil::configureFileResumeDownOrUpLoadSateLabelCell(cell, r, c.edit);
  View& content = cell.contentView();
  auto* expired = dynamic_cast<Label*>(content.viewWithTag(Cell::kStateTag));
  auto* time = dynamic_cast<Label*>(content.viewWithTag(Cell::kTimeTag));
  auto* source = dynamic_cast<Label*>(content.viewWithTag(Cell::kSourceTag));
  auto* bar = dynamic_cast<ProgressView*>(content.viewWithTag(Cell::kProgressTag));
  auto* button = dynamic_cast<Button*>(content.viewWithTag(Cell::kTransferTag));
  // All five views are needed below, and a wrong tag or class would give null here.
  ASSERT_TRUE(expired && time && source && bar && button);
  EXPECT_EQ(!expired->hidden, c.expiredShown);
  if (c.expiredShown) {
    EXPECT_EQ(expired->text, util::ui::localized("file_has_expired"));
  }
  EXPECT_EQ(!time->hidden, c.detailsShown);
  EXPECT_EQ(!source->hidden, c.detailsShown);
  // The bar is shown and hidden through its alpha, unlike the labels and the button, which use the
  // hidden flag. Reading its hidden flag would miss the change.
  EXPECT_EQ(bar->alpha, c.barShown ? 1.0 : 0.0);
  EXPECT_EQ(!button->hidden, c.buttonShown);
  // The title is checked for hidden buttons too: in edit mode a running download still has the
  // stop title, ready for when the button comes back.
  if (*c.title) {
    EXPECT_EQ(button->titleForState(kStateNormal), util::ui::localized(c.title));
  }
}

INSTANTIATE_TEST_SUITE_P(States, FileStateLabelsTest, ::testing::ValuesIn(kStateCases),
                         [](const ::testing::TestParamInfo<StateCase>& info) {
                           // gtest takes only letters, digits and underscores in these names, so
                           // the descriptions with their spaces and commas cannot serve. The index
                           // leads back to the table: case0 is its first entry.
                           return "case" + std::to_string(info.index);
                         });

// The direction picks between the send and the rec texts, the conversation type between single and
// group. Type 0 is single, while 1 and 2 both give the group wording.
TEST_F(FileStateSourceTest, SourceTextNamesTheConversationByDirectionAndKind) {
  const struct {
    int msgFlag, convType;
    const char* key;
  } cases[] = {{0, 0, "file_source_single_send"},
               {0, 1, "file_source_group_send"},
               {1, 0, "file_source_single_rec"},
               {1, 2, "file_source_group_rec"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Cell cell("CellName");
    ConvRecord r;
    r.msg_flag = c.msgFlag;
    r.conv_type = c.convType;
    r.conv_title = "研发部";
    FileAssistantUtil::configureFileResumeDownOrUpLoadSateLabelCell(cell, r, false);
    std::string expected = util::ui::localized(c.key);
    // The placeholder must be there before the next line replaces it, since replacing at npos
    // would throw. The title takes the place of those two characters, and the whole text is then
    // compared.
    ASSERT_NE(expected.find("%@"), std::string::npos);
    expected.replace(expected.find("%@"), 2, "研发部");
    EXPECT_EQ(dynamic_cast<Label*>(cell.contentView().viewWithTag(Cell::kSourceTag))->text, expected);
  }
}

TEST_F(FileNoticeTest, PlacedByTheViewAndTheChatBarsThenGoneByItself) {
  // The notice keeps its place on the screen: a view that starts at 64 gets y = 120 - 64 = 56. In
  // a talk session such a view takes off another 44, which gives 12, but a view that starts at 0
  // stays at 120. The width is 320 less a margin of 20 on both sides.
  const struct {
    Rect view;
    bool inTalkSession;
    double y;
  } frames[] = {
      {Rect(0, 0, 320, 568), false, 120},  {Rect(0, 0, 320, 568), true, 120},
      {Rect(0, 64, 320, 504), false, 56},  {Rect(0, 64, 320, 504), true, 12},
  };
  for (const auto& f : frames) {
    EXPECT_EQ(FileAssistantUtil::noticeFrame(f.view, 568, f.inTalkSession), Rect(20, f.y, 280, 44))
        << f.view.origin.y << " " << f.inTalkSession;
  }

  auto over = std::make_shared<View>(Rect(0, 0, 320, 568));
  FileAssistantUtil::showFileNonexistViewInView(*over, false);
  // The second notice starts 300 ms after the first, so they are due at 700 and 1000 ms. The steps
  // below look at 800 ms, where one is left, and at 1100 ms, where none is.
  advance(std::chrono::milliseconds(300));
  FileAssistantUtil::showFileNonexistViewInView(*over, false);
  // An ASSERT, because the next line takes the front of the list, which is the older notice.
  ASSERT_EQ(over->subviews().size(), 2u) << "notices stack up";
  auto* notice = dynamic_cast<FileAlertView*>(over->subviews().front().get());
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->label().text, util::ui::localized("file_has_expired_tips"));
  EXPECT_EQ(notice->label().numberOfLines, 2);
  EXPECT_EQ(notice->cornerRadius, 4);
  EXPECT_DOUBLE_EQ(notice->alpha, 0.8);
  // Each goes 0.7 seconds after it showed, on its own schedule.
  advance(std::chrono::milliseconds(500));
  EXPECT_EQ(over->subviews().size(), 1u);
  advance(std::chrono::milliseconds(300));
  EXPECT_TRUE(over->subviews().empty());

  // A notice whose view went first takes its removal with it.
  const size_t pending = platform::RunLoop::main().pendingTimerCount();
  auto gone = std::make_shared<View>(Rect(0, 0, 320, 568));
  FileAssistantUtil::showNoticeInView(*gone, "x", false);
  EXPECT_EQ(platform::RunLoop::main().pendingTimerCount(), pending + 1);
  // Dropping the view must also cancel the timer. The count is read again without the loop having
  // run, so the timer cannot simply have fired in between.
  gone.reset();
  EXPECT_EQ(platform::RunLoop::main().pendingTimerCount(), pending);
}

}  // namespace
