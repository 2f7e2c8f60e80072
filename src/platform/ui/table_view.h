// A table view: sections of rows in a scroll view, fed by a data source and a
// delegate whose operations are all optional (the defaults give one section,
// the table's own heights and plain behaviour). Cells are dequeued by reuse
// identifier and really reused: a row that scrolls out hands its cell to the
// pool, and the next row that scrolls in gets that same object. Only visible
// rows have cells; reloadData computes the content height at once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view_cell.h"

namespace platform::ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

// A height a delegate answers to keep the table's own choice.
inline constexpr double kTableViewAutomaticDimension = -1;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView&) { return 1; }
  virtual int tableViewNumberOfRowsInSection(TableView&, int /*section*/) { return 0; }
  virtual TableViewCellPtr tableViewCellForRowAtIndexPath(TableView&, IndexPath) { return nullptr; }
  virtual std::string tableViewTitleForHeaderInSection(TableView&, int) { return ""; }
  virtual std::string tableViewTitleForFooterInSection(TableView&, int) { return ""; }
  virtual bool tableViewCanEditRowAtIndexPath(TableView&, IndexPath) { return true; }
  virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView&, TableViewCellEditingStyle,
                                                            IndexPath) {}
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  // The table's rowHeight. A delegate that keeps this one answers no row
  // heights (as one without the method would): the table then takes
  // rowHeight for every row without asking row by row, so an override
  // answers for every row and never hands a row back to this one.
  virtual double tableViewHeightForRowAtIndexPath(TableView&, IndexPath);
  virtual double tableViewHeightForHeaderInSection(TableView&, int) { return kTableViewAutomaticDimension; }
  virtual double tableViewHeightForFooterInSection(TableView&, int) { return kTableViewAutomaticDimension; }
  virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, int) { return nullptr; }
  virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView&, int) { return nullptr; }
  virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView&, TableViewCell&, IndexPath) {}
  virtual void tableViewDidEndDisplayingCellForRowAtIndexPath(TableView&, TableViewCell&, IndexPath) {}
  virtual bool tableViewShouldHighlightRowAtIndexPath(TableView&, IndexPath) { return true; }
  virtual void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath) {}
  virtual void tableViewDidDeselectRowAtIndexPath(TableView&, IndexPath) {}
  virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&, IndexPath) {
    return TableViewCellEditingStyle::Delete;
  }
  virtual std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, IndexPath) {
    return "Delete";
  }
  // The delete confirmation button's colour (the system's red by default).
  virtual Color tableViewColorForDeleteConfirmationButtonForRowAtIndexPath(TableView&, IndexPath) {
    return Color::rgb255(255, 59, 48);
  }
  virtual int tableViewIndentationLevelForRowAtIndexPath(TableView&, IndexPath) { return 0; }
  virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView&, IndexPath) {}
};

class TableView : public ScrollView {
 public:
  static constexpr double kDefaultRowHeightPoints = 44;
  static constexpr double kDefaultSectionHeaderHeightPoints = 22;
  static constexpr double kGroupedSectionGapPoints = 10;

  explicit TableView(TableViewStyle style = TableViewStyle::Plain);
  TableView(Rect frame, TableViewStyle style);

  TableViewStyle style() const { return style_; }
  TableViewDataSource* dataSource() const { return data_source_; }
  void setDataSource(TableViewDataSource* ds) { data_source_ = ds; }
  TableViewDelegate* delegate() const { return delegate_; }
  void setDelegate(TableViewDelegate* d) {
    delegate_ = d;
    scrollDelegate = d;
  }

  double rowHeight = kDefaultRowHeightPoints;
  double sectionHeaderHeight = kDefaultSectionHeaderHeightPoints;
  double sectionFooterHeight = kDefaultSectionHeaderHeightPoints;
  TableViewCellSeparatorStyle separatorStyle = TableViewCellSeparatorStyle::SingleLine;
  Color separatorColor = Color::lightGray();
  EdgeInsets separatorInset{0, 15, 0, 0};
  EdgeInsets layoutMargins{8, 8, 8, 8};
  bool allowsSelection = true;
  bool allowsMultipleSelection = false;
  std::shared_ptr<View> backgroundView;

  std::shared_ptr<View> tableHeaderView() const { return header_view_; }
  void setTableHeaderView(std::shared_ptr<View> v);
  std::shared_ptr<View> tableFooterView() const { return footer_view_; }
  void setTableFooterView(std::shared_ptr<View> v);

  // Reuse.
  void registerCellForReuseIdentifier(std::function<TableViewCellPtr()> factory,
                                      const std::string& identifier);
  // A cell from the pool (prepared for reuse), a new one from a registered
  // factory, or nothing.
  TableViewCellPtr dequeueReusableCellWithIdentifier(const std::string& identifier);
  size_t reusePoolSize() const;

  // Asks the data source again, lays the visible rows out and sets the
  // content size, all before returning.
  void reloadData();
  int numberOfSections() const { return static_cast<int>(sections_.size()); }
  int numberOfRowsInSection(int section) const;

  // Geometry in the table's content coordinates.
  Rect rectForSection(int section) const;
  Rect rectForHeaderInSection(int section) const;
  Rect rectForFooterInSection(int section) const;
  Rect rectForRowAtIndexPath(IndexPath ip) const;
  std::optional<IndexPath> indexPathForRowAtPoint(Point p) const;
  std::vector<IndexPath> indexPathsForRowsInRect(Rect r) const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;

  // The visible rows and their cells (in index path order); a row that is
  // not visible has no cell.
  TableViewCellPtr cellForRowAtIndexPath(IndexPath ip) const;
  std::vector<TableViewCellPtr> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  // The section header views on screen (own views or generated title views).
  std::shared_ptr<View> headerViewForSection(int section) const;
  std::shared_ptr<View> footerViewForSection(int section) const;

  void scrollToRowAtIndexPath(IndexPath ip, TableViewScrollPosition position, bool animated);

  // Row and section changes, grouped between beginUpdates and endUpdates (or
  // alone). Deletions use the old index paths, insertions the new ones; the
  // data source must already answer the new counts.
  void beginUpdates();
  void endUpdates();
  void insertRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation a = TableViewRowAnimation::Automatic);
  void deleteRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation a = TableViewRowAnimation::Automatic);
  void reloadRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation a = TableViewRowAnimation::Automatic);
  void insertSections(const std::vector<int>& sections, TableViewRowAnimation a = TableViewRowAnimation::Automatic);
  void deleteSections(const std::vector<int>& sections, TableViewRowAnimation a = TableViewRowAnimation::Automatic);
  void reloadSections(const std::vector<int>& sections, TableViewRowAnimation a = TableViewRowAnimation::Automatic);
  // A row moves from its old place to its new one, keeping its cell; the
  // rows between close up behind it and open before it.
  void moveRowAtIndexPathToIndexPath(IndexPath from, IndexPath to);
  // True when the last endUpdates found counts that did not add up and fell
  // back to a full reload.
  bool lastUpdateWasInconsistent() const { return inconsistent_; }

  // Selection.
  std::optional<IndexPath> indexPathForSelectedRow() const;
  std::vector<IndexPath> indexPathsForSelectedRows() const;
  void selectRowAtIndexPath(IndexPath ip, bool animated, TableViewScrollPosition position);
  void deselectRowAtIndexPath(IndexPath ip, bool animated);
  // The user taps a row: highlight check, selection, delegate calls.
  void tapRowAtIndexPath(IndexPath ip);

  // Editing.
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated);
  // The user swipes a row: shows the delete confirmation when the row may be
  // edited with the delete style; answers whether it is shown. A sideways
  // drag through the window to the left over such a row does the same
  // (unless the row's own gesture takes it); to the right, or any sideways
  // drag while the confirmation shows, hides it.
  bool swipeToDeleteRowAtIndexPath(IndexPath ip);
  std::optional<IndexPath> deleteConfirmationIndexPath() const { return delete_confirmation_; }
  std::string deleteConfirmationTitle() const;
  Color deleteConfirmationColor() const;
  // The user presses the delete button: the data source commits the edit.
  void confirmDelete();
  void cancelDeleteConfirmation();

  void setFrame(Rect frame) override;
  void layoutSubviews() override;
  bool handleTap(View& hit, Point p) override;

 protected:
  void didChangeContentOffset() override { layoutCells(); }
  // After every reloadData, the rows laid out.
  virtual void didReloadData() {}
  bool panShouldBegin(PanGestureRecognizer& pan) override;
  void handlePan(PanGestureRecognizer& pan) override;

 private:
  // One section's geometry, worked out once per reload: a long section's
  // rectangles are then looked up, not summed again row by row.
  struct Section {
    double top = 0;
    double header = 0;
    double footer = 0;
    int count = 0;
    // The one height of every row when the delegate does not answer row
    // heights (the table's rowHeight); negative when the heights are in
    // rows, each as the delegate gave it.
    double uniform = -1;
    std::vector<double> rows;
    std::vector<double> rowTops;  // each row's top, in the table (with rows)
    double total = 0;             // header, rows and footer
    bool ascending = true;        // no row of negative height
    double height() const { return total; }
    double rowHeightAt(size_t r) const { return uniform >= 0 ? uniform : rows[r]; }
    double rowTopAt(size_t r) const {
      return uniform >= 0 ? top + header + uniform * static_cast<double>(r) : rowTops[r];
    }
    // Fills rowTops and total from top, header, the rows and footer.
    void measure();
  };
  struct Update {
    std::set<IndexPath> insertedRows, deletedRows, reloadedRows;
    std::set<int> insertedSections, deletedSections, reloadedSections;
    std::map<IndexPath, IndexPath> movedRows;  // old place to new place
  };

  bool canSwipeToDelete(IndexPath ip);
  std::optional<IndexPath> rowUnderPanStart(PanGestureRecognizer& pan) const;
  void computeGeometry();
  void layoutCells();
  void recycle(IndexPath ip, const TableViewCellPtr& cell);
  void applyUpdate(const Update& u);
  double contentWidth() const { return bounds().width(); }
  std::shared_ptr<View> makeHeader(int section, bool footer);

  TableViewStyle style_;
  TableViewDataSource* data_source_ = nullptr;
  TableViewDelegate* delegate_ = nullptr;
  std::shared_ptr<View> header_view_;
  std::shared_ptr<View> footer_view_;
  std::vector<Section> sections_;
  std::map<IndexPath, TableViewCellPtr> visible_;
  std::map<int, std::shared_ptr<View>> headers_;
  std::map<int, std::shared_ptr<View>> footers_;
  std::map<std::string, std::vector<TableViewCellPtr>> pool_;
  std::map<std::string, std::function<TableViewCellPtr()>> factories_;
  std::set<IndexPath> selected_;
  int update_depth_ = 0;
  Update pending_;
  bool inconsistent_ = false;
  bool editing_ = false;
  bool loaded_ = false;
  bool laying_out_ = false;
  // Set by the delegate's own row height (TableViewDelegate's): the
  // delegate was asked a row's height and left it to the table.
  bool default_row_height_asked_ = false;
  friend class TableViewDelegate;
  std::optional<IndexPath> delete_confirmation_;
  bool swiping_ = false;
};

}  // namespace platform::ui
