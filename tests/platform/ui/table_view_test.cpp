/*
 * Drives a table view against a model that serves as its data source and delegate and counts what
 * the table asks for. A test changes the model first and then tells the table, by a reload or by a
 * row update, and afterwards compares geometry, cells and counters. That order matters, because
 * the table checks a row update against the model's new counts. The counters and the identity of
 * the cells show what the results alone cannot: that cells are reused and that rows are not asked
 * for needlessly. The expected places are worked out apart from the table, as sums or by walking
 * the rows.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/table_view.h"
#include "ui_fixture.h"

using namespace platform::ui;

namespace {
// A list whose rows are strings in sections; row heights by a rule.
class Model : public TableViewDataSource, public TableViewDelegate {
 public:
  // Starts as one section without rows, not as no sections.
  std::vector<std::vector<std::string>> sections{{}};
  std::vector<std::string> headers;
  // Left empty, it hands the question to the base delegate, which stands for a delegate without
  // heights of its own.
  std::function<double(IndexPath)> height;
  int cellRequests = 0;
  int heightRequests = 0;
  // Counts cells newly made, whereas cellRequests also counts those filled from the reuse queue.
  int created = 0;
  std::vector<IndexPath> selected;
  std::vector<IndexPath> committed;
  std::vector<std::string> scrolls;

  int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(sections.size()); }
  int tableViewNumberOfRowsInSection(TableView&, int s) override {
    return static_cast<int>(sections[s].size());
  }
  TableViewCellPtr tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) override {
    ++cellRequests;
    auto cell = t.dequeueReusableCellWithIdentifier("row");
    if (!cell) {
      cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
      ++created;
    }
    // Set on reused cells too, since they still carry the text of the row they showed before.
    cell->textLabel().text = sections[ip.section][ip.row];
    return cell;
  }
  std::string tableViewTitleForHeaderInSection(TableView&, int s) override {
    // A missing or empty title means the section has no header and takes up no header height.
    return s < static_cast<int>(headers.size()) ? headers[s] : "";
  }
  void tableViewCommitEditingStyleForRowAtIndexPath(TableView& t, TableViewCellEditingStyle, IndexPath ip) override {
    committed.push_back(ip);
    // The row leaves the model before the table is told, because the table compares its new row
    // count with the model's.
    sections[ip.section].erase(sections[ip.section].begin() + ip.row);
    t.deleteRowsAtIndexPaths({ip});
  }
  double tableViewHeightForRowAtIndexPath(TableView& t, IndexPath ip) override {
    ++heightRequests;
    return height ? height(ip) : TableViewDelegate::tableViewHeightForRowAtIndexPath(t, ip);
  }
  void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath ip) override { selected.push_back(ip); }
  void scrollViewWillBeginDragging(ScrollView&) override { scrolls.push_back("begin"); }
  void scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool d) override {
    scrolls.push_back(d ? "end+decelerate" : "end");
  }
  void scrollViewDidEndDecelerating(ScrollView&) override { scrolls.push_back("stopped"); }
};

// Makes numbered names from 0: rows(3, "a") gives a0, a1, a2. A name tells where a row began, even
// after it has moved.
std::vector<std::string> rows(int n, const std::string& prefix = "row") {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

// The texts come from the cells themselves, so this shows what is on screen and not what the model
// holds.
std::vector<std::string> visibleTexts(const TableView& t) {
  std::vector<std::string> out;
  for (auto& c : t.visibleCells()) out.push_back(c->textLabel().text);
  return out;
}

// The table is 440 points high and a default row 44, so exactly ten rows fit when the offset is a
// multiple of 44.
class TableViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    table_ = std::make_shared<TableView>(Rect(0, 0, 320, 440), TableViewStyle::Plain);
    table_->setDataSource(&model_);
    table_->setDelegate(&model_);
    window_->addSubview(table_);
  }
  Model model_;
  std::shared_ptr<TableView> table_;
};

TEST_F(TableViewTest, ReloadComputesContentHeightAndOnlyVisibleRowsHaveCells) {
  model_.sections = {rows(30)};
  table_->reloadData();
  EXPECT_EQ(table_->contentSize().height, 30 * 44);
  // 440 points show rows 0..9 whole.
  EXPECT_EQ(table_->indexPathsForVisibleRows().size(), 10u);
  EXPECT_NE(table_->cellForRowAtIndexPath(IndexPath{0, 9}), nullptr);
  EXPECT_EQ(table_->cellForRowAtIndexPath(IndexPath{0, 10}), nullptr);
  EXPECT_EQ(model_.cellRequests, 10);
  // Row 3 begins at 3 * 44 = 132 and ends at 176, so the point at 140 falls in it.
  EXPECT_EQ(table_->rectForRowAtIndexPath(IndexPath{0, 3}), Rect(0, 132, 320, 44));
  EXPECT_EQ(table_->indexPathForRowAtPoint(Point{10, 140}), (IndexPath{0, 3}));
  // The content ends at 1320, so a point at 5000 meets no row.
  EXPECT_EQ(table_->indexPathForRowAtPoint(Point{10, 5000}), std::nullopt);

  // Sections with headers and variable heights.
  model_.sections = {rows(2, "a"), rows(3, "b")};
  model_.headers = {"A", "B"};
  model_.height = [](IndexPath ip) { return ip.section == 0 ? 60.0 : 30.0; };
  table_->tableHeaderView();
  auto header = std::make_shared<View>(Rect(0, 0, 320, 50));
  table_->setTableHeaderView(header);
  table_->reloadData();
  // From the top: the header view 50, title A 22, two rows of 60, title B 22, three rows of 30,
  // which makes 304.
  EXPECT_EQ(table_->contentSize().height, 50 + 22 + 120 + 22 + 90);
  EXPECT_EQ(table_->rectForRowAtIndexPath(IndexPath{1, 0}), Rect(0, 50 + 22 + 120 + 22, 320, 30));
  ASSERT_NE(table_->headerViewForSection(1), nullptr);
  // Title B comes after 50 + 22 + 120 points, at 192.
  EXPECT_EQ(table_->headerViewForSection(1)->frame(), Rect(0, 192, 320, 22));

  model_.sections = {{}};
  model_.headers.clear();
  table_->setTableHeaderView(nullptr);
  table_->reloadData();
  EXPECT_EQ(table_->contentSize().height, 0);
  EXPECT_TRUE(table_->visibleCells().empty());
}

// Long sections of mixed heights, rows of no height among them: the rows a
// rectangle meets and each row's place are what walking the rows one by
// one gives, wherever the table is scrolled.
TEST_F(TableViewTest, RowsInARectAreTheRowsARowByRowWalkMeets) {
  model_.sections = {rows(700, "a"), rows(0, "e"), rows(1300, "b"), rows(5, "c")};
  model_.headers = {"A", "", "B", "C"};
  // Rows 3, 10, 17 and so on have no height; the rest run from 20 to 69. In section 0, row 1 gets
  // 20 + 13 = 33 and row 4 gets 20 + 52 % 50 = 22.
  model_.height = [](IndexPath ip) { return ip.row % 7 == 3 ? 0.0 : 20.0 + (ip.row * 13 + ip.section) % 50; };
  table_->reloadData();
  auto walk = [&](Rect rect) {
    std::vector<IndexPath> out;
    for (int s = 0; s < table_->numberOfSections(); ++s) {
      for (int r = 0; r < table_->numberOfRowsInSection(s); ++r) {
        const Rect row = table_->rectForRowAtIndexPath(IndexPath{s, r});
        // Both comparisons are strict, so a row that only touches the rectangle's edge is not met,
        // and rows of no height are left out.
        if (row.height() > 0 && row.minY() < rect.maxY() && row.maxY() > rect.minY()) out.push_back(IndexPath{s, r});
      }
    }
    return out;
  };
  double expectedTop = 22;  // section A's header
  // The walk takes its places from the table itself, so the tops in section A are first checked
  // against a sum made from the model alone.
  for (int r = 0; r < 700; ++r) {
    ASSERT_EQ(table_->rectForRowAtIndexPath(IndexPath{0, r}).minY(), expectedTop) << r;
    expectedTop += model_.height(IndexPath{0, r});
  }
  const double height = table_->contentSize().height;
  // The tops cover the start, the inside and lower edge of the first header, places in the middle,
  // and the end; the last lies past the content, where both sides must be empty.
  for (double top : {0.0, 1.0, 22.0, 5000.5, 20000.0, height / 2, height - 300, height - 1, height + 10}) {
    const Rect rect(0, top, 320, 440);
    EXPECT_EQ(table_->indexPathsForRowsInRect(rect), walk(rect)) << top;
  }
  table_->setContentOffset(Point{0, 30000});
  std::vector<IndexPath> shown = table_->indexPathsForVisibleRows();
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(shown, walk(Rect(0, 30000, 320, 440)));
}

// A delegate that answers no row heights: every row takes the table's
// rowHeight, asked once per section rather than row by row, and every
// place is the one adding the heights up gives.
TEST_F(TableViewTest, RowsOfTheTablesOwnHeightAreCountedOutNotAskedRowByRow) {
  model_.sections = {rows(700, "a"), rows(0, "e"), rows(1300, "b")};
  model_.headers = {"A", "", "B"};
  // Covers whole and fractional heights, and zero, where the content is just the two headers and
  // no row is ever met.
  for (const double h : {44.0, 44.5, 80.0, 0.0}) {
    table_->rowHeight = h;
    model_.heightRequests = 0;
    table_->reloadData();
    // Two and not three, since the middle section has no rows to ask about.
    EXPECT_LE(model_.heightRequests, 2) << h;
    // Tops as the walk adds them up: header A, section A's rows, header B.
    std::vector<std::pair<IndexPath, Rect>> expected;
    double y = 22;
    for (int r = 0; r < 700; ++r, y += h) expected.push_back({IndexPath{0, r}, Rect(0, y, 320, h)});
    // Only one header is added here: the empty section's title is empty, so it takes no space, and
    // B's rows belong to section 2.
    y += 22;
    for (int r = 0; r < 1300; ++r, y += h) expected.push_back({IndexPath{2, r}, Rect(0, y, 320, h)});
    EXPECT_DOUBLE_EQ(table_->contentSize().height, y) << h;
    for (const auto& [ip, rect] : expected) {
      const Rect got = table_->rectForRowAtIndexPath(ip);
      // Adding heights one by one may round differently from multiplying, so the tops get a small
      // tolerance while the heights must match exactly.
      ASSERT_NEAR(got.minY(), rect.minY(), 1e-6) << h << " " << ip.section << "/" << ip.row;
      ASSERT_EQ(got.height(), h);
    }
    // The top of -50 stands for a table pulled down past its start: the rectangle then ends at
    // 390, and with rows of 44 it meets rows 0 to 8.
    for (double top : {0.0, 21.0, 22.0, 5000.5, 20000.0, y / 2, y - 300, y - 1, y + 10, -50.0}) {
      const Rect shown(0, top, 320, 440);
      std::vector<IndexPath> meets;
      for (const auto& [ip, rect] : expected) {
        if (rect.height() > 0 && rect.minY() < shown.maxY() && rect.maxY() > shown.minY()) meets.push_back(ip);
      }
      EXPECT_EQ(table_->indexPathsForRowsInRect(shown), meets) << h << " at " << top;
    }
  }
  // A delegate that answers heights is asked for every row.
  model_.height = [](IndexPath) { return 30.0; };
  model_.heightRequests = 0;
  table_->reloadData();
  // One question for each row: 700 + 1300, and the empty section adds none.
  EXPECT_EQ(model_.heightRequests, 2000);
}

TEST_F(TableViewTest, ScrolledOutCellsAreReusedAsTheSameObjects) {
  model_.sections = {rows(100)};
  table_->reloadData();
  auto first = table_->cellForRowAtIndexPath(IndexPath{0, 0});
  ASSERT_NE(first, nullptr);
  std::set<TableViewCell*> initial;
  // Raw pointers are enough here, as the set only serves to recognise a cell and is not used to
  // reach it.
  for (auto& c : table_->visibleCells()) initial.insert(c.get());
  // Two rows down: rows 0 and 1 leave, rows 10 and 11 come in on their cells.
  table_->setContentOffset(Point{0, 88});
  auto incoming = table_->cellForRowAtIndexPath(IndexPath{0, 11});
  ASSERT_NE(incoming, nullptr);
  // At offset 88 the table shows rows 2 to 11, and row 11 must sit on one of the first ten cells.
  EXPECT_TRUE(initial.count(incoming.get()));
  EXPECT_EQ(table_->cellForRowAtIndexPath(IndexPath{0, 0}), nullptr);
  EXPECT_EQ(incoming->textLabel().text, "row11");
  EXPECT_GT(incoming->reuseCount(), 0);
  // Scrolling the whole list through never makes more cells than fit.
  for (double y = 0; y <= 100 * 44 - 440; y += 37) table_->setContentOffset(Point{0, y});
  // An offset that is no multiple of 44 cuts a row at both ends, so eleven rows show at once. The
  // loop stops at 3959, one point short of the end, which still shows row 99.
  EXPECT_LE(model_.created, 11);
  EXPECT_EQ(visibleTexts(*table_).back(), "row99");
  // A reload hands the same cells out again.
  int before = model_.created;
  // The rows are asked for again, but their cells come from the reuse queue, so created must not
  // grow.
  table_->reloadData();
  EXPECT_EQ(model_.created, before);
}

TEST_F(TableViewTest, DraggingPastTheTopGoesNegativeAndSpringsBack) {
  model_.sections = {rows(30)};
  table_->reloadData();
  table_->beginDragging();
  table_->dragBy(0, 120);  // pulling down from the top: half speed
  // Past the edge only half of the drag counts: 120 points down give -60.
  EXPECT_DOUBLE_EQ(table_->contentOffset().y, -60);
  EXPECT_TRUE(table_->isDragging());
  table_->endDragging();
  // The table is back at the top as soon as the drag ends, with no clock to advance, and has
  // already reported that it stopped.
  EXPECT_EQ(table_->contentOffset().y, 0);
  EXPECT_EQ(model_.scrolls, (std::vector<std::string>{"begin", "end+decelerate", "stopped"}));
  model_.scrolls.clear();
  table_->scrollBy(0, 100);
  EXPECT_EQ(table_->contentOffset().y, 100);
  // This drag ends within the content, so nothing springs back and no deceleration is reported.
  EXPECT_EQ(model_.scrolls, (std::vector<std::string>{"begin", "end"}));
  table_->scrollToRowAtIndexPath(IndexPath{0, 29}, TableViewScrollPosition::Bottom, false);
  // Row 29 ends at 1320, and less the height of 440 that puts the offset at 880.
  EXPECT_EQ(table_->contentOffset().y, 30 * 44 - 440);
  table_->scrollToRowAtIndexPath(IndexPath{0, 5}, TableViewScrollPosition::Top, false);
  EXPECT_EQ(table_->contentOffset().y, 5 * 44);
}

TEST_F(TableViewTest, UpdatesMoveCellsAndCheckCounts) {
  model_.sections = {rows(5)};
  table_->reloadData();
  auto cell3 = table_->cellForRowAtIndexPath(IndexPath{0, 3});
  int requests = model_.cellRequests;
  // Delete row 1 and insert a new row 0 in one update.
  model_.sections[0].erase(model_.sections[0].begin() + 1);
  // The model now reads new, row0, row2, row3, row4.
  model_.sections[0].insert(model_.sections[0].begin(), "new");
  // The model already holds both changes, so they are grouped: 5 - 1 + 1 matches its 5 rows, while
  // the delete on its own would expect 4.
  table_->beginUpdates();
  // Deletes count positions before the update and inserts count them after it, so the order of
  // these two calls does not shift the indexes.
  table_->deleteRowsAtIndexPaths({IndexPath{0, 1}});
  table_->insertRowsAtIndexPaths({IndexPath{0, 0}});
  table_->endUpdates();
  EXPECT_FALSE(table_->lastUpdateWasInconsistent());
  EXPECT_EQ(table_->cellForRowAtIndexPath(IndexPath{0, 3}), cell3);  // row 3 stays row 3
  EXPECT_EQ(model_.cellRequests, requests + 1);                     // only the new row was asked
  EXPECT_EQ(visibleTexts(*table_), (std::vector<std::string>{"new", "row0", "row2", "row3", "row4"}));
  EXPECT_EQ(table_->contentSize().height, 5 * 44);
  // Counts that do not add up fall back to a full reload.
  model_.sections[0].push_back("x");
  // One deletion from 5 rows should leave 4, but the model holds 6, so the table gives up the
  // update and reads everything again.
  table_->deleteRowsAtIndexPaths({IndexPath{0, 0}});
  EXPECT_TRUE(table_->lastUpdateWasInconsistent());
  EXPECT_EQ(table_->numberOfRowsInSection(0), 6);
}

// A moved row keeps its cell, nothing is asked again, and the rows between
// close up behind it and open before it.
TEST_F(TableViewTest, AMovedRowKeepsItsCell) {
  struct Case {
    // Here from is the position before the move, and to is the position once the row has been
    // taken out, so 4 puts row0 last. The case 2 to 2 checks that a move to the same place does no
    // harm.
    int from, to;
    std::vector<std::string> shown;
  };
  for (const Case& c : {Case{3, 0, {"row3", "row0", "row1", "row2", "row4"}},
                        Case{0, 4, {"row1", "row2", "row3", "row4", "row0"}},
                        Case{2, 2, {"row0", "row1", "row2", "row3", "row4"}}}) {
    SCOPED_TRACE(c.from);
    model_.sections = {rows(5)};
    table_->reloadData();
    // Holding the cell lets the test check afterwards that the very same object sits at the new
    // place.
    auto moving = table_->cellForRowAtIndexPath(IndexPath{0, c.from});
    const int requests = model_.cellRequests;
    auto& r = model_.sections[0];
    const std::string text = r[static_cast<size_t>(c.from)];
    // Erasing before inserting makes the model read c.to the same way as the table does.
    r.erase(r.begin() + c.from);
    r.insert(r.begin() + c.to, text);
    table_->moveRowAtIndexPathToIndexPath(IndexPath{0, c.from}, IndexPath{0, c.to});
    EXPECT_FALSE(table_->lastUpdateWasInconsistent());
    EXPECT_EQ(table_->cellForRowAtIndexPath(IndexPath{0, c.to}), moving);
    EXPECT_EQ(model_.cellRequests, requests);
    EXPECT_EQ(visibleTexts(*table_), c.shown);
  }
}

TEST_F(TableViewTest, TapSelectsAndSwipeDeletes) {
  model_.sections = {rows(5)};
  table_->reloadData();
  // A tap on the cell's label reaches the table through the window.
  window_->tap(Point{100, 2 * 44 + 10});
  // The tap at y = 98 falls in row 2, which spans 88 to 132.
  EXPECT_EQ(model_.selected, (std::vector<IndexPath>{IndexPath{0, 2}}));
  EXPECT_TRUE(table_->cellForRowAtIndexPath(IndexPath{0, 2})->isSelected());
  table_->tapRowAtIndexPath(IndexPath{0, 4});
  // Selecting row 4 replaces the selection of row 2, so only one row is selected at a time here.
  EXPECT_EQ(table_->indexPathsForSelectedRows(), (std::vector<IndexPath>{IndexPath{0, 4}}));
  EXPECT_FALSE(table_->cellForRowAtIndexPath(IndexPath{0, 2})->isSelected());
  table_->deselectRowAtIndexPath(IndexPath{0, 4}, false);
  EXPECT_EQ(table_->indexPathForSelectedRow(), std::nullopt);

  // The swipe only brings up the confirmation. Confirming it calls the model's commit method,
  // which erases row1 and then tells the table to delete the row.
  EXPECT_TRUE(table_->swipeToDeleteRowAtIndexPath(IndexPath{0, 1}));
  EXPECT_EQ(table_->deleteConfirmationTitle(), "Delete");
  table_->confirmDelete();
  EXPECT_EQ(model_.committed, (std::vector<IndexPath>{IndexPath{0, 1}}));
  EXPECT_EQ(table_->numberOfRowsInSection(0), 4);
  EXPECT_EQ(visibleTexts(*table_), (std::vector<std::string>{"row0", "row2", "row3", "row4"}));
  // Four rows are left, so a swipe on row 9 is refused.
  EXPECT_FALSE(table_->swipeToDeleteRowAtIndexPath(IndexPath{0, 9}));
}

}  // namespace
