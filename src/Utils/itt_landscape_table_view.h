// A table that scrolls sideways: a plain view holding a platform table
// turned a quarter turn, whose rows have widths instead of heights. Its
// owner sees a data source and delegate of its own; offsets and sizes are
// given the sideways way round.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"

class ITTLandscapeTableView;

class ITTLandscapeTableViewDataSource {
 public:
  virtual ~ITTLandscapeTableViewDataSource() = default;
  virtual int numberOfRowsInLandscapeTableView(ITTLandscapeTableView&) { return 0; }
  // Nothing: a plain cell is used.
  virtual platform::ui::TableViewCellPtr landscapeTableViewCellForRowAtIndexPath(ITTLandscapeTableView&,
                                                                                 platform::ui::IndexPath) {
    return nullptr;
  }
};

// Every operation is optional; a delegate without widths shows 0-wide rows.
class ITTLandscapeTableViewDelegate {
 public:
  virtual ~ITTLandscapeTableViewDelegate() = default;
  virtual bool respondsToWidth() const { return false; }
  virtual double landscapeTableViewWidthForRowAtIndexPath(ITTLandscapeTableView&, platform::ui::IndexPath) { return 0; }
  virtual void landscapeTableViewDidSelectRowAtIndexPath(ITTLandscapeTableView&, platform::ui::IndexPath) {}
  virtual void landscapeTableViewDidDeselectRowAtIndexPath(ITTLandscapeTableView&, platform::ui::IndexPath) {}
  virtual void landscapeTableViewDidScroll(platform::ui::ScrollView&) {}
  virtual void landscapeTableViewWillBeginDragging(platform::ui::ScrollView&) {}
  virtual void landscapeTableViewDidEndDecelerating(platform::ui::ScrollView&) {}
};

class ITTLandscapeTableView : public platform::ui::View,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate {
 public:
  explicit ITTLandscapeTableView(platform::ui::Rect frame);

  void setDataSource(ITTLandscapeTableViewDataSource* ds) { dataSource = ds; }
  void setDelegate(ITTLandscapeTableViewDelegate* d) { delegate = d; }
  void reloadData() { _tableView->reloadData(); }
  platform::ui::TableViewCellPtr dequeueReusableCellWithIdentifier(const std::string& id) {
    return _tableView->dequeueReusableCellWithIdentifier(id);
  }
  void setSelectIndex(int index);
  void setViewBackColor(platform::ui::Color color);
  void setTableFrame(platform::ui::Rect frame) { _tableView->setFrame(frame); }
  void setPagingEnabled(bool enabled);
  platform::ui::Point contentOffset() const;
  void setContentOffset(platform::ui::Point offset);
  platform::ui::Size contentSize() const;
  void setContentSize(platform::ui::Size size);
  // Space before the first column (left) and after the last (right); the
  // view shows the start of the content.
  void setContentInset(platform::ui::EdgeInsets insets);
  void setTableHeaderView(std::shared_ptr<platform::ui::View> view);
  void setTableFooterView(std::shared_ptr<platform::ui::View> view);
  std::shared_ptr<platform::ui::View> tableHeaderView() const { return _tableView->tableHeaderView(); }
  std::shared_ptr<platform::ui::View> tableFooterView() const { return _tableView->tableFooterView(); }

  std::shared_ptr<platform::ui::TableView> _tableView;
  ITTLandscapeTableViewDataSource* dataSource = nullptr;  // not owned
  ITTLandscapeTableViewDelegate* delegate = nullptr;      // not owned
  platform::ui::EdgeInsets contentInset;
  bool pagingEnabled = false;

  // The inner table's data source and delegate.
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int) override { return 0.001; }
  double tableViewHeightForFooterInSection(platform::ui::TableView&, int) override { return 0.001; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
  void tableViewDidDeselectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
  void scrollViewDidScroll(platform::ui::ScrollView&) override;
  void scrollViewWillBeginDragging(platform::ui::ScrollView&) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView&) override;
};
