// A task's attachment table: one row per document and a last row that adds
// another, the heights of the first, middle and last rows, the heading on
// the first row only, and what each row and button hands to the delegate.
#include "office/documents/document_table_view.h"
#include "office/documents/my_cell.h"
#include "office/office_fixture.h"

namespace {

using officetest::OfficeFixture;

// Builds an attachment table from JSON records, works its rows and buttons directly, and compares
// the delegate calls with an expected list. The recorder writes each call as a word, followed by
// the document id for a delete or select, so one comparison checks kind, order and record. No
// server answers are involved. The last test uses a cell without a table to follow how its delete
// flag and its entity act together.
struct Recorder : DocumentTableViewDelegate {
  void addDocument(DocumentTableView&) override { calls.push_back("add"); }
  void deleteDocumentItem(DocumentTableView&, const nlohmann::json& item) override {
    calls.push_back("delete " + item.value("documentID", ""));
  }
  void selectedDocumentItem(DocumentTableView&, const nlohmann::json& item) override {
    calls.push_back("select " + item.value("documentID", ""));
  }
  std::vector<std::string> calls;
};

nlohmann::json attachment(const std::string& id, const std::string& title) {
  return {{"documentID", id}, {"title", title}, {"downloadURL", "https://portal.example/" + id + ".zip"}};
}

class AttachmentTable : public OfficeFixture {
 protected:
  std::shared_ptr<DocumentTableView> make(std::vector<nlohmann::json> data) {
    auto table = std::make_shared<DocumentTableView>(platform::ui::Rect(0, 0, 320, 600));
    // The table gets the address of a fixture member; tables are locals of the test body, so they
    // go before the recorder does.
    table->documentDelegate = &recorder_;
    table->setData(std::move(data));
    table->reloadData();
    // Layout runs before the tests ask for rows, heights and cells.
    table->layoutIfNeeded();
    return table;
  }
  // Gives null when there is no cell at that row or it is of another class, so callers check
  // before use.
  static std::shared_ptr<MyCell> row(DocumentTableView& table, int i) {
    return std::dynamic_pointer_cast<MyCell>(table.cellForRowAtIndexPath({0, i}));
  }
  Recorder recorder_;
};

TEST_F(AttachmentTable, WithoutAttachmentsTheOnlyRowAddsAndCarriesTheHeading) {
  auto table = make({});
  ASSERT_EQ(table->numberOfRowsInSection(0), 1);
  // The only row is both first and last, and the first row's height wins: 87, not the 59 of a last
  // row below documents.
  EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 0}).height(), 87);
  auto add = row(*table, 0);
  ASSERT_NE(add, nullptr);
  EXPECT_FALSE(add->titleBackView->hidden);
  EXPECT_FALSE(add->addBtnBackView->hidden);
  EXPECT_TRUE(add->delBtnBackView->hidden);
  // The row's body does nothing; its add button asks for a document.
  table->tableViewDidSelectRowAtIndexPath(*table, {0, 0});
  EXPECT_TRUE(recorder_.calls.empty());
  add->addBtn->simulateTap();
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"add"}));
}

TEST_F(AttachmentTable, DocumentRowsShowTheirTitlesAndHandBackTheirRecords) {
  auto table = make({attachment("d1", "员工手册"), attachment("d2", "报销制度")});
  ASSERT_EQ(table->numberOfRowsInSection(0), 3);
  // Two documents give three rows: 87 with the heading, 44 in the middle, 59 for the add row.
  struct Case {
    int row;
    double height;
    bool heading, addArea, deleteArea;
    const char* title;
  } cases[] = {{0, 87, true, false, true, "员工手册"},
               {1, 44, false, false, true, "报销制度"},
               {2, 59, false, true, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, c.row}).height(), c.height);
    auto cell = row(*table, c.row);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleBackView->hidden, !c.heading);
    EXPECT_EQ(cell->addBtnBackView->hidden, !c.addArea);
    EXPECT_EQ(cell->delBtnBackView->hidden, !c.deleteArea);
    EXPECT_EQ(cell->txtLabel->text, c.title);
    // The flag stays false on the add row too, although its delete area is hidden; the area
    // follows the kind of row.
    EXPECT_FALSE(cell->hiddenDeleteButton());
  }
  table->tableViewDidSelectRowAtIndexPath(*table, {0, 1});
  row(*table, 0)->deleteBtn->simulateTap();
  table->tableViewDidSelectRowAtIndexPath(*table, {0, 2});  // the add row's body
  // Three actions leave two entries, because selecting the add row's body reports nothing.
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"select d2", "delete d1"}));
}

TEST_F(AttachmentTable, HidingTheDeleteButtonHidesTheAddAreaToo) {
  auto cell = MyCell::loadFromXib();
  // An empty entity turns the cell into the add row.
  cell->setEntity(std::nullopt);
  EXPECT_FALSE(cell->addBtnBackView->hidden);
  cell->setHiddenDeleteButton(true);
  EXPECT_TRUE(cell->addBtnBackView->hidden);
  cell->setEntity(attachment("d1", "员工手册"));
  // The flag was set while the cell was an add row and still applies after it takes a document, so
  // a reused cell keeps it until it is set again.
  EXPECT_TRUE(cell->deleteBtn->hidden);
  cell->setHiddenDeleteButton(false);
  EXPECT_FALSE(cell->deleteBtn->hidden);
  EXPECT_FALSE(cell->delBtnBackView->hidden);
}

}  // namespace
