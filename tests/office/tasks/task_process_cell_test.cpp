// The process history's cells: the row height from the text and the
// attached paths, the files read from the record (blanks dropped from the
// names), the side and name of an own entry, the label picture of each
// kind, and the bubble, line and attachment list placed by the text's
// height and the number of files.
#include <gtest/gtest.h>

#include "office/office_task_fixture.h"
#include "office/tasks/task_process_cell.h"
#include "platform/ui/text_measurer.h"

namespace {

// Each value arrives as JSON, so a test can pass nullptr for a key that is present but null, or a
// wrong type. The date stays fixed because no test here looks at it.
nlohmann::json entry(nlohmann::json dealer, nlohmann::json text, nlohmann::json type, nlohmann::json paths,
                     nlohmann::json names) {
  return {{"Dealer", std::move(dealer)}, {"DealContent", std::move(text)}, {"DealType", std::move(type)},
          {"DealDate", "/Date(1773108000000)/"}, {"UpFilePath", std::move(paths)}, {"UpFileName", std::move(names)}};
}

// The height the system font of size 14 needs for the text at 200 points.
double measured(const std::string& text) {
  // The expected heights come from the measurer in use rather than from fixed numbers, so they
  // hold whatever its font metrics are. The 10000 leaves long text room to wrap.
  return platform::ui::TextMeasurer::current()
      ->boundingSize(text, platform::ui::Font::systemFont(14), {200, 10000})
      .height;
}

class TaskProcessCells : public officetest::TaskPagesFixture {
 protected:
  // The frame takes the row height computed from the same record, so comparing the bubble with the
  // cell's bounds sets the two calculations against each other.
  static std::shared_ptr<TaskProcessCell> laidOut(const nlohmann::json& record) {
    auto cell = TaskProcessCell::loadFromXib();
    cell->setFrame(platform::ui::Rect(0, 0, 320, TaskProcessCell::cellContentHeightFromData(record)));
    cell->setData(record);
    cell->layoutSubviews();
    return cell;
  }
};

TEST_F(TaskProcessCells, TheRowHeightCountsTheTextAndEveryAttachedPath) {
  struct Case {
    const char* name;
    nlohmann::json record;
    std::string text;
    int paths;
  };
  const std::string longText(300, 'x');
  for (const Case& c : {Case{"no text, no files", entry("李四", nullptr, 1, nullptr, nullptr), "", 0},
                        Case{"empty texts", entry("李四", "", 1, "", ""), "", 0},
                        Case{"two paths", entry("李四", "好", 2, "a/1.zip,a/2.zip", "1.zip,2.zip"), "好", 2},
                        // The paths count even when the names are missing.
                        Case{"paths without names", entry("李四", "好", 2, "a/1.zip,a/2.zip,a/3.zip", ""), "好", 3},
                        Case{"long text", entry("李四", longText, 4, nullptr, nullptr), longText, 0}}) {
    SCOPED_TRACE(c.name);
    // 90 points go on top of the text, then 35 for each path: "好" with two paths needs its
    // measured height + 90 + 70.
    EXPECT_DOUBLE_EQ(TaskProcessCell::cellContentHeightFromData(c.record), measured(c.text) + 90 + 35.0 * c.paths);
  }
  EXPECT_GE(TaskProcessCell::cellContentHeightFromData(entry(nullptr, nullptr, nullptr, nullptr, nullptr)), 90);
  // The files alone take 3 * 35 = 105, without the 90 of the row.
  EXPECT_DOUBLE_EQ(TaskProcessCell::cellContentHeightFromFiles({"a", "b", "c"}), 105);
}

TEST_F(TaskProcessCells, FilesNeedBothTextsAndNamesLoseTheirBlanks) {
  const auto files = TaskProcessCell::filesOf(entry("李四", "", 1, "p/ab.zip,p/c.zip", "a b.zip, c.zip"));
  // An assertion that ends the test, since the lines below index into the list.
  ASSERT_EQ(files.size(), 2u);
  // The blank inside "a b.zip" goes as well as the one after the comma. Names and paths are paired
  // by position.
  EXPECT_EQ(files[0].name, "ab.zip");
  EXPECT_EQ(files[0].path, "p/ab.zip");
  EXPECT_EQ(files[1].name, "c.zip");
  EXPECT_EQ(files[1].path, "p/c.zip");
  EXPECT_TRUE(TaskProcessCell::filesOf(entry("李四", "", 1, "p/a.zip", "")).empty());
  EXPECT_TRUE(TaskProcessCell::filesOf(entry("李四", "", 1, "", "a.zip")).empty());
  EXPECT_TRUE(TaskProcessCell::filesOf(entry("李四", "", 1, nullptr, "a.zip")).empty());

  // Paths without names: no list in the cell, though the row counts them.
  auto cell = laidOut(entry("李四", "好", 2, "p/a.zip", ""));
  EXPECT_TRUE(cell->fileTableView->hidden);
  EXPECT_TRUE(cell->lineView->hidden);
}

TEST_F(TaskProcessCells, EachKindShowsItsLabelPictureOnItsSide) {
  struct Case {
    int kind;
    // The picture's base name, empty where the kind has none. An own entry's picture adds "_self",
    // so kind 2 gives "task_approvider_lab_self.png".
    const char* other;
    bool hidden;
  };
  // Only kind 1 hides the view. Kinds 0 and 9 have no picture either, but their view stays
  // visible.
  for (const Case& c : {Case{0, "", false}, Case{1, "", true}, Case{2, "task_approvider_lab", false},
                        Case{3, "task_back_lab", false}, Case{4, "task_complete_lab", false},
                        Case{5, "task_guidang_lab", false}, Case{6, "task_chexiao_lab", false},
                        Case{7, "task_zhuanban_lab", false}, Case{8, "task_zhuanfa_lab", false},
                        Case{9, "", false}}) {
    SCOPED_TRACE(c.kind);
    for (const bool own : {false, true}) {
      auto cell = laidOut(entry(own ? "张三" : "李四", "好", c.kind, nullptr, nullptr));
      EXPECT_EQ(cell->isSelf(), own);
      EXPECT_EQ(cell->nameLabel->text, own ? "我" : "李四");
      EXPECT_EQ(cell->taskStateView->hidden, c.hidden);
      const std::string want = *c.other ? std::string(c.other) + (own ? "_self" : "") + ".png" : "";
      EXPECT_EQ(cell->taskStateView->accessibilityLabel, want);
      // The label only names the picture; this checks that an image was really set.
      EXPECT_EQ(cell->taskStateView->image == nullptr, want.empty());
    }
  }
  // No dealer, or a dealer that is not the signed-in user's display name.
  EXPECT_FALSE(laidOut(entry(nullptr, "好", 2, nullptr, nullptr))->isSelf());
  // The trailing blank matters: the dealer is compared exactly, not trimmed as file names are.
  EXPECT_FALSE(laidOut(entry("张三 ", "好", 2, nullptr, nullptr))->isSelf());
  // No kind counts as kind 0: the picture view shows, empty.
  nlohmann::json kindless = entry("李四", "好", 1, nullptr, nullptr);
  kindless.erase("DealType");
  auto cell = laidOut(kindless);
  EXPECT_FALSE(cell->taskStateView->hidden);
  EXPECT_EQ(cell->taskStateView->image, nullptr);
}

TEST_F(TaskProcessCells, TheBubbleHoldsTheTextItsLineAndThirtyPointFileRows) {
  for (const int n : {0, 1, 3}) {
    SCOPED_TRACE(n);
    std::string paths, names;
    for (int i = 0; i < n; ++i) {
      paths += (i ? "," : "") + std::string("p/f") + std::to_string(i) + ".zip";
      names += (i ? "," : "") + std::string("f") + std::to_string(i) + ".zip";
    }
    const std::string text = "第一次反馈,进度过半";
    // Without files both fields are null rather than empty strings.
    auto cell = laidOut(entry("李四", text, 1, paths.empty() ? nlohmann::json(nullptr) : nlohmann::json(paths),
                              names.empty() ? nlohmann::json(nullptr) : nlohmann::json(names)));
    const double textH = measured(text) + 50;
    // The bubble takes the text + 60 + 35 per file and the row the text + 90 + 35 per file, which
    // leaves 30 points for the bubble's offset in the row.
    const double bubbleH = 35.0 * n + textH + 10;
    EXPECT_DOUBLE_EQ(cell->contentLabel->frame().origin.y, 7);
    EXPECT_DOUBLE_EQ(cell->contentLabel->frame().size.height, textH);
    EXPECT_DOUBLE_EQ(cell->bubbleBackView->frame().size.height, bubbleH);
    // The bubble stays within its row.
    EXPECT_LE(cell->bubbleBackView->frame().maxY(), cell->bounds().size.height);
    EXPECT_EQ(cell->fileTableView->hidden, n == 0);
    EXPECT_EQ(cell->lineView->hidden, n == 0);
    if (n == 0) continue;
    // This reduces to textH + (35n + 10) / 2 - 20, so the line moves down as files are added: 2.5
    // points below textH for one file, 37.5 for three.
    const double lineTop = (bubbleH - textH) / 2 - 20 + textH;
    EXPECT_DOUBLE_EQ(cell->lineView->frame().origin.y, lineTop);
    EXPECT_DOUBLE_EQ(cell->fileTableView->frame().origin.y, cell->lineView->frame().maxY() + 5);
    // The list reserves 35 points a file although its rows are 30 high: 105 against 90 for three
    // files.
    EXPECT_DOUBLE_EQ(cell->fileTableView->frame().size.height, 35.0 * n);
    ASSERT_EQ(cell->fileTableView->numberOfRowsInSection(0), n);
    for (int r = 0; r < n; ++r) {
      EXPECT_DOUBLE_EQ(cell->tableViewHeightForRowAtIndexPath(*cell->fileTableView, {0, r}), 30);
    }
  }
}

TEST_F(TaskProcessCells, AReusedCellKeepsNothingOfTheEntryBefore) {
  auto cell = laidOut(entry("张三", "有附件", 3, "p/a.zip,p/b.zip", "a.zip,b.zip"));
  // Shows that the first entry really filled the cell; otherwise the checks for emptiness below
  // would prove nothing.
  ASSERT_EQ(cell->files.size(), 2u);
  // The frame is not set again, so the cell keeps the first entry's height.
  cell->setData(entry(nullptr, nullptr, 1, nullptr, nullptr));
  cell->layoutSubviews();
  EXPECT_TRUE(cell->files.empty());
  EXPECT_FALSE(cell->isSelf());
  EXPECT_EQ(cell->nameLabel->text, "");
  EXPECT_EQ(cell->contentLabel->text, "");
  EXPECT_TRUE(cell->taskStateView->hidden);
  EXPECT_TRUE(cell->fileTableView->hidden);
  // The 60 is the label's 50 plus the bubble's 10, with nothing left for the two earlier files.
  // The bubble follows the new record, not the old frame.
  EXPECT_DOUBLE_EQ(cell->bubbleBackView->frame().size.height, measured("") + 60);
}

}  // namespace
