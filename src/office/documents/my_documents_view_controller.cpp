/*
 * Places a search bar above a table that reports no rows. The page is the table's data source and
 * detaches itself on destruction. Going back dismisses the page and does not pop it, which fits
 * its modal presentation.
 */
#include "office/documents/my_documents_view_controller.h"

#include "Utils/bar_adjustments.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/table_view_cell.h"

MyDocumentsViewController::~MyDocumentsViewController() {
  // The table is shared and may outlive the page, so its pointer back is cleared; tableView is
  // null if the view never loaded.
  if (tableView) tableView->setDataSource(nullptr);
}

void MyDocumentsViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  const double w = view()->bounds().size.width;
  const double h = view()->bounds().size.height;
  QZViewController::setTitle("我的文档");
  SDKViewController::setTitle("我的文档");
  searchBar = std::make_shared<platform::ui::SearchBar>(platform::ui::Rect(0, 0, w, 44));
  searchBar->placeholder = "搜索";
  bar_adjustments::amendSearchBarView(*searchBar);
  view()->addSubview(searchBar);
  // The table takes what the 44-point bar leaves, 524 of 568 points, and never a negative height.
  tableView = std::make_shared<platform::ui::TableView>(platform::ui::Rect(0, 44, w, std::max(0.0, h - 44)),
                                                        platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  view()->addSubview(tableView);
  // Presented modally: back closes the presentation.
  navigationItem().setLeftBarButtonItem(platform::ui::BarButtonItem::withTitle(
      "返回", platform::ui::BarButtonItemStyle::Plain,
      [this](platform::ui::BarButtonItem&) { dismissViewControllerAnimated(true); }));
}

platform::ui::TableViewCellPtr MyDocumentsViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                                        platform::ui::IndexPath) {
  // The interface requires a cell, so a blank one is returned and not null.
  return std::make_shared<platform::ui::TableViewCell>();
}
