// The rows of the file assistant and of the local files picker: the views
// by tag with their frames in the plain and the selection layout, the
// record's values, and the local row's views in their order.
#include "util/StringUtil.h"
#include <gtest/gtest.h>

#include <vector>

#include "FileAssistant/choose_file_list_cell.h"
#include "FileAssistant/file_assistant_util.h"
#include "FileAssistant/file_rows.h"
#include "platform/bundle.h"
#include "platform/ui/progress_view.h"
#include "store/records/conv_record.h"
#include "util/ui/screen_services.h"

namespace {

using namespace fileassistant;
using namespace platform::ui;
using Cell = FileAssistantListCell;

// One view's expected frame in each of the row's two layouts, looked up by its tag, so one table
// serves the checks of a new row and of a switched one.
struct Frame {
  int tag;
  Rect plain, selection;
};
// Selection mode makes room at the left for the select button, which ends at x = 17 + 30 = 47. The
// icon and most texts move right by 60, for example the icon from 9 to 69. The name moves too but
// narrows from 190 to 140, so its right edge only goes from 254 to 264. The state text moves by
// 30. The transfer and select buttons keep their frames, because they take turns being visible.
const Frame kFrames[] = {
    {Cell::kIconTag, Rect(9, 9, 46, 46), Rect(69, 9, 46, 46)},
    {Cell::kNameTag, Rect(64, 9, 190, 20), Rect(124, 9, 140, 20)},
    {Cell::kSizeTag, Rect(64, 29, 80, 16), Rect(124, 29, 60, 16)},
    {Cell::kStateTag, Rect(154, 29, 100, 16), Rect(184, 29, 80, 16)},
    {Cell::kTimeTag, Rect(64, 45, 90, 20), Rect(124, 45, 90, 20)},
    {Cell::kProgressTag, Rect(64, 53, 186, 30), Rect(124, 53, 186, 30)},
    {Cell::kSourceTag, Rect(154, 45, 100, 20), Rect(214, 45, 100, 20)},
    {Cell::kTransferTag, Rect(260, 20, 48, 24), Rect(260, 20, 48, 24)},
    {Cell::kSelectTag, Rect(17, 17, 30, 30), Rect(17, 17, 30, 30)},
};

// Checks each view of the table against one of the two layouts. The ASSERT leaves only this helper
// when a view is missing; the calling test goes on with its next statement.
void expectLayout(Cell& cell, bool selection) {
  for (const auto& f : kFrames) {
    SCOPED_TRACE(f.tag);
    View* v = cell.contentView().viewWithTag(f.tag);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->frame(), selection ? f.selection : f.plain);
  }
  // Exactly one of the two buttons may be visible: transfer in the plain layout, select in the
  // selection layout.
  EXPECT_EQ(cell.contentView().viewWithTag(Cell::kTransferTag)->hidden, selection);
  EXPECT_EQ(cell.contentView().viewWithTag(Cell::kSelectTag)->hidden, !selection);
}

TEST(FileRowsTest, TheAssistantRowSwitchesBetweenItsTwoLayouts) {
  Cell cell("CellName");
  EXPECT_EQ(cell.selectionStyle, TableViewCellSelectionStyle::Gray);
  // A new row has the plain frames with both buttons shown.
  for (const auto& f : kFrames) EXPECT_EQ(cell.contentView().viewWithTag(f.tag)->frame(), f.plain) << f.tag;
  EXPECT_FALSE(cell.contentView().viewWithTag(Cell::kTransferTag)->hidden);
  EXPECT_FALSE(cell.contentView().viewWithTag(Cell::kSelectTag)->hidden);
  // The row label lies inside the transfer button.
  View* transfer = cell.contentView().viewWithTag(Cell::kTransferTag);
  // The lookup starts at the button and not at the content view, so it proves that the label is
  // nested there. Its frame is therefore in the button's own coordinates.
  ASSERT_NE(transfer->viewWithTag(Cell::kRowTag), nullptr);
  EXPECT_EQ(transfer->viewWithTag(Cell::kRowTag)->frame(), Rect(0, 0, 40, 20));
  // The cast gives null for a view of another class as well as for a missing one, so the ASSERT
  // covers both before the bar is read.
  auto* bar = dynamic_cast<ProgressView*>(cell.contentView().viewWithTag(Cell::kProgressTag));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->progress(), 0);
  EXPECT_EQ(bar->progressTintColor, Color::rgb255(26, 199, 6));
  EXPECT_EQ(bar->trackTintColor, Color::rgb255(193, 193, 193));

  // Selection comes first and plain second, so the second call has to undo every change of the
  // first. A row that goes back and forth must end with the same frames as a new one.
  Cell::configureCellEditState(cell, true);
  expectLayout(cell, true);
  Cell::configureCellEditState(cell, false);
  expectLayout(cell, false);
}

TEST(FileRowsTest, TheAssistantRowShowsTheRecord) {
  // The resource folder is set before the row is configured, because the icon check further down
  // expects the row to have found an image.
  platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
  Cell cell("CellName");
  ConvRecord record;
  // 84 characters with the extension, far more than a label 190 points wide can show at once.
  record.file_name = std::string(80, 'n') + ".pdf";
  record.file_size = "1048576";
  record.msgTimeDisplay = "2026-12-17 09:30";
  record.isChosen = true;
  Cell::configureCellAndConvRecord(cell, record);
  auto* name = dynamic_cast<Label*>(cell.contentView().viewWithTag(Cell::kNameTag));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text, record.file_name.get());
  // A long name stays on one line, cut at its end, in its own font size.
  EXPECT_EQ(name->numberOfLines, 1);
  EXPECT_EQ(name->lineBreakMode, LineBreakMode::TruncateTail);
  EXPECT_FALSE(name->adjustsFontSizeToFitWidth);
  // 1048576 is 1024 * 1024, so the record's byte count, held as text, reads as one M with two
  // decimals.
  EXPECT_EQ(dynamic_cast<Label*>(cell.contentView().viewWithTag(Cell::kSizeTag))->text, "1.00M");
  EXPECT_EQ(dynamic_cast<Label*>(cell.contentView().viewWithTag(Cell::kTimeTag))->text, "2026-12-17 09:30");
  EXPECT_NE(dynamic_cast<ImageView*>(cell.contentView().viewWithTag(Cell::kIconTag))->image, nullptr);
  // The chosen mark is set in the plain layout too, where the button hides.
  Cell::configureCellEditState(cell, false);
  // The pointer stays in use while the same cell is configured again below, so the later check
  // reads the same button after the record has changed.
  auto* select = dynamic_cast<Button*>(cell.contentView().viewWithTag(Cell::kSelectTag));
  ASSERT_NE(select, nullptr);
  EXPECT_TRUE(select->hidden);
  // The label is kept to be compared with the one of an unchosen record. The test asks only that
  // the two differ and does not fix their wording.
  const std::string chosenLabel = select->accessibilityLabel;
  record.isChosen = false;
  Cell::configureCellAndConvRecord(cell, record);
  EXPECT_NE(select->accessibilityLabel, chosenLabel) << "the mark follows the record";
  // A file beyond 2 GiB keeps its size.
  record.file_size = "3221225472";
  Cell::configureCellAndConvRecord(cell, record);
  EXPECT_EQ(dynamic_cast<Label*>(cell.contentView().viewWithTag(Cell::kSizeTag))->text,
            StringUtil::getDisplayFileSize(3221225472LL));
}

TEST(FileRowsTest, TheLocalRowHasItsViewsInOrderWithTheButtonOnTop) {
  LocalFileListCell cell("CellName");
  EXPECT_EQ(cell.selectionStyle, TableViewCellSelectionStyle::Gray);
  // After the cell's own label and picture views.
  const auto& all = cell.contentView().subviews();
  ASSERT_GE(all.size(), 6u);
  // Counting from the end skips whatever views the base cell put in first, however many there are.
  // The six views of this row must be the last ones, in exactly this order.
  const std::vector<std::shared_ptr<View>> subviews(all.end() - 6, all.end());
  struct Expected {
    std::shared_ptr<View> view;
    Rect frame;
  } expected[] = {
      {cell.fileIconView, Rect(36, 2, 40, 40)},         {cell.fileNameLabel, Rect(78, 1, 190, 20)},
      {cell.fileSizeLabel, Rect(78, 20, 180, 20)},      {cell.fileCreateDateLabel, Rect(274, 8, 46, 30)},
      {cell.isSelectBtnView, Rect(0, 0, 70, 44)},       {cell.isSelectBtn, Rect(-5, 0, 44, 44)},
  };
  // The order is part of what is checked: a later subview lies above an earlier one, and the tap
  // checks below depend on that. The views are compared by identity, not by their looks.
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(subviews[i], expected[i].view);
    EXPECT_EQ(subviews[i]->frame(), expected[i].frame);
  }
  EXPECT_TRUE(cell.isSelectBtnView->userInteractionEnabled);
  EXPECT_EQ(cell.fileNameLabel->font.pointSize, 14);
  EXPECT_EQ(cell.fileCreateDateLabel->numberOfLines, 2);
  EXPECT_FALSE(cell.fileNameLabel->adjustsFontSizeToFitWidth);
  // A tap near the left edge reaches the button, further right the area.
  EXPECT_EQ(cell.contentView().hitTest(Point{10, 20}), cell.isSelectBtn.get());
  EXPECT_EQ(cell.contentView().hitTest(Point{60, 20}), cell.isSelectBtnView.get());
}

// The picker row's state display: what the icon offers, and what replaces
// time and source, for each state of a received or a sent file.
TEST(FileRowsTest, ThePickerRowShowsWhatATapOnTheFileIconDoes) {
  platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
  using Row = ChooseFileListCell;
  // The three flags of a record and the look they must give. The received cases differ only in the
  // download flag: 3 is moving, 6 is expired. For sent files the send flag counts as well: 2 is
  // moving and 5 is expired, even with a download flag of 1 or 0.
  struct Case {
    int msgFlag, sendFlag, downloadFlag;
    const char* icon;  // "" : no state icon and no transfer button
    bool moving, expired;
  } cases[] = {
      {1, 1, 0, "file_download", false, false},  {1, 1, 1, "view_file", false, false},
      {1, 1, 3, "file_stop_btn", true, false},   {1, 1, 4, "file_download", false, false},
      {1, 1, 5, "re_download_btn", false, false}, {1, 1, 6, "", false, true},
      {0, 2, 1, "view_file", true, false},       {0, 5, 0, "", false, true},
      {0, 1, 1, "view_file", false, false},      {0, 1, 3, "file_stop_btn", true, false},
      {0, 1, 6, "", false, true},
  };
  // One row serves all cases, as a reused row would, so each call must also reset what the case
  // before it left. After the moving case 1/1/3, for instance, case 1/1/4 must bring time and
  // source back.
  Row cell("CellName");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.msgFlag << "/" << c.sendFlag << "/" << c.downloadFlag);
    ConvRecord r;
    r.file_name = "plan.pdf";
    r.msg_flag = c.msgFlag;
    r.send_flag = c.sendFlag;
    r.download_flag = c.downloadFlag;
    // A conversation type of 1 selects the group wording that is checked at the end of the loop.
    r.conv_type = 1;
    r.conv_title = "team";
    FileAssistantUtil::configureChooseFileResumeDownOrUpLoadSateLabelCell(cell, r);
    View& content = cell.contentView();
    auto* state = dynamic_cast<ImageView*>(content.viewWithTag(Row::kStateIconTag));
    ASSERT_NE(state, nullptr);
    const bool offered = *c.icon != '\0';
    EXPECT_EQ(state->hidden, !offered);
    EXPECT_EQ(content.viewWithTag(Row::kTransferTag)->hidden, !offered);
    // The image is checked only where an icon is offered; for a hidden icon the test makes no
    // demand on the image. The ASSERT guards the dereference that follows.
    if (offered) {
      ASSERT_TRUE(state->image);
      EXPECT_NE(state->image->name.find(c.icon), std::string::npos) << state->image->name;
    }
    // The progress bar and the pair of time and source exclude each other: whenever one is shown
    // the other is hidden.
    EXPECT_EQ(content.viewWithTag(Row::kProgressTag)->hidden, !c.moving);
    EXPECT_EQ(content.viewWithTag(Row::kTimeTag)->hidden, c.moving);
    EXPECT_EQ(content.viewWithTag(Row::kSourceTag)->hidden, c.moving);
    auto* expired = dynamic_cast<Label*>(content.viewWithTag(Row::kExpiredTag));
    EXPECT_EQ(expired->hidden, !c.expired);
    if (c.expired) {
      EXPECT_EQ(expired->text, util::ui::localized("file_has_expired"));
    }
    // The group's title in the sent or received wording.
    const std::string source = dynamic_cast<Label*>(content.viewWithTag(Row::kSourceTag))->text;
    EXPECT_NE(source.find("team"), std::string::npos) << source;
    // The localized text is a template with "%@" where the title goes. Only the part before the
    // placeholder is compared, as the start of the shown text, and the title itself is looked for
    // separately above.
    std::string wording = util::ui::localized(c.msgFlag == 0 ? "file_source_group_send" : "file_source_group_rec");
    wording = wording.substr(0, wording.find("%@"));
    EXPECT_EQ(source.rfind(wording, 0), 0u) << source;
  }
  // The transfer button covers the icon, in both layouts.
  for (bool selection : {true, false}) {
    // Selection is applied first and plain last, so the transfer button has to follow the icon to
    // its new place and back again.
    Row::configureCellEditState(cell, selection);
    EXPECT_EQ(cell.contentView().viewWithTag(Row::kTransferTag)->frame(),
              cell.contentView().viewWithTag(Row::kIconTag)->frame());
    EXPECT_EQ(cell.contentView().viewWithTag(Row::kSelectTag)->hidden, !selection);
  }
}

// The two-line labels of the rows (time, source, date) hold one line of text
// at their top, under the line above them; the one-line labels centre it.
TEST(FileRowsTest, TheTwoLineLabelsOfTheRowsHoldTheirTextAtTheTop) {
  // The three rows must live until the end of the test, because the table below holds plain
  // pointers to their labels.
  Cell assistant("CellName");
  ChooseFileListCell picker("CellName");
  LocalFileListCell local("CellName");
  // Gives null when no view has the tag or the view is no label; the loop asserts on that before
  // it touches the label.
  auto tagged = [](TableViewCell& cell, int tag) { return dynamic_cast<Label*>(cell.contentView().viewWithTag(tag)); };
  struct Case {
    const char* name;
    Label* label;
    bool top;
  } cases[] = {
      {"assistant time", tagged(assistant, Cell::kTimeTag), true},
      {"assistant source", tagged(assistant, Cell::kSourceTag), true},
      {"assistant size", tagged(assistant, Cell::kSizeTag), false},
      {"picker time", tagged(picker, ChooseFileListCell::kTimeTag), true},
      {"picker source", tagged(picker, ChooseFileListCell::kSourceTag), true},
      {"picker name", tagged(picker, ChooseFileListCell::kNameTag), false},
      {"local date", local.fileCreateDateLabel.get(), true},
      {"local size", local.fileSizeLabel.get(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.label, nullptr);
    c.label->text = "09:30";
    const Rect drawn = c.label->drawnTextFrame();
    // The text must have some height and yet be lower than its label. Otherwise text at the top
    // and centred text would start at the same y, and the checks below could not tell them apart.
    ASSERT_GT(drawn.height(), 0);
    ASSERT_LT(drawn.height(), c.label->bounds().height());
    if (c.top) {
      EXPECT_EQ(drawn.minY(), c.label->bounds().minY());
    } else {
      EXPECT_GT(drawn.minY(), c.label->bounds().minY());
    }
  }
}

// The picker row's size: a file of gigabytes is not shown as 0B.
TEST(FileRowsTest, ThePickerRowShowsTheSizeOfLargeFiles) {
  platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
  // 1073741824 is 1024^3 and reads 1.00G; 5368709120 is five times that and no longer fits in 32
  // bits. 999999999 lies just under the step to G. An empty size gives 0B, and so does "12x": the
  // digits at its front are not taken as 12.
  struct Case {
    const char* bytes;
    std::string shown;
  } cases[] = {{"1048576", "1.00M"},
               {"999999999", StringUtil::getDisplayFileSize(999999999LL)},
               {"1073741824", "1.00G"},
               {"5368709120", "5.00G"},
               {"", "0B"},
               {"12x", "0B"}};
  ChooseFileListCell cell("CellName");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    ConvRecord r;
    r.file_name = "plan.pdf";
    r.file_size = c.bytes;
    ChooseFileListCell::configureCellAndConvRecord(cell, r);
    EXPECT_EQ(dynamic_cast<Label*>(cell.contentView().viewWithTag(ChooseFileListCell::kSizeTag))->text, c.shown);
  }
}

}  // namespace
