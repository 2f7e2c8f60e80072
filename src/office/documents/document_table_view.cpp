/*
 * Lists the attached documents with one extra row at the end for adding another. The table is its
 * own data source and delegate and also the delegate of its cells, so taps and button presses
 * arrive here and are passed on to documentDelegate, if one is set. Nothing here changes data_ on
 * a delete or add: the owner calls setData and then reloads the table.
 */
#include "office/documents/document_table_view.h"

DocumentTableView::DocumentTableView(platform::ui::Rect frame)
    : platform::ui::TableView(frame, platform::ui::TableViewStyle::Plain) {
  setDataSource(this);
  setDelegate(this);
}

DocumentTableView::~DocumentTableView() {
  setDataSource(nullptr);
  setDelegate(nullptr);
}

int DocumentTableView::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(data_.size()) + 1;
}

double DocumentTableView::tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  if (ip.row == 0) return kFirstRowPoints;  // also when it is the add row
  if (ip.row == static_cast<int>(data_.size())) return kLastRowPoints;
  return kRowPoints;
}

// Sums the same heights the table is given: two documents take 87 + 44 + 59 = 190, and an empty
// list takes 87 for its add row alone.
double DocumentTableView::contentRowsHeight() const {
  double h = 0;
  for (int i = 0; i <= static_cast<int>(data_.size()); ++i) {
    h += const_cast<DocumentTableView*>(this)->tableViewHeightForRowAtIndexPath(
        *const_cast<DocumentTableView*>(this), {0, i});
  }
  return h;
}

platform::ui::TableViewCellPtr DocumentTableView::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<MyCell>(table.dequeueReusableCellWithIdentifier(MyCell::kReuseIdentifier));
  if (!cell) cell = MyCell::loadFromXib();
  cell->delegate = this;
  cell->setHiddenDeleteButton(false);
  cell->setIsFirst(ip.row == 0);
  if (ip.row >= 0 && static_cast<size_t>(ip.row) < data_.size()) {
    cell->setEntity(data_[static_cast<size_t>(ip.row)]);
  } else {
    // No entity marks the add row; it is set explicitly because a reused cell may still hold a
    // document.
    cell->setEntity(std::nullopt);
  }
  return cell;
}

void DocumentTableView::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  // The add row's body does nothing: only its add button adds.
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= data_.size() || !documentDelegate) return;
  documentDelegate->selectedDocumentItem(*this, data_[static_cast<size_t>(ip.row)]);
}

void DocumentTableView::MyCellDeleteItemItem(MyCell&, const nlohmann::json& item) {
  if (documentDelegate) documentDelegate->deleteDocumentItem(*this, item);
}

void DocumentTableView::MyCellAddItemItem(MyCell&) {
  if (documentDelegate) documentDelegate->addDocument(*this);
}
