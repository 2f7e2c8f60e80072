// A task's attachment list: one row per attached document with its delete
// button, then a row that adds another document.
#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "office/documents/my_cell.h"
#include "platform/ui/table_view.h"

class DocumentTableView;

// Every operation is optional.
class DocumentTableViewDelegate {
 public:
  virtual ~DocumentTableViewDelegate() = default;
  virtual void addDocument(DocumentTableView& /*table*/) {}
  virtual void deleteDocumentItem(DocumentTableView& /*table*/, const nlohmann::json& /*item*/) {}
  virtual void selectedDocumentItem(DocumentTableView& /*table*/, const nlohmann::json& /*item*/) {}
};

class DocumentTableView : public platform::ui::TableView,
                          public platform::ui::TableViewDataSource,
                          public platform::ui::TableViewDelegate,
                          public MyCellDelegate {
 public:
  static constexpr double kFirstRowPoints = 87;
  static constexpr double kLastRowPoints = 59;
  static constexpr double kRowPoints = 44;
  explicit DocumentTableView(platform::ui::Rect frame);
  ~DocumentTableView() override;

  // The attached documents ({"title", "documentID", "downloadURL"}), in order.
  const std::vector<nlohmann::json>& data() const { return data_; }
  void setData(std::vector<nlohmann::json> data) { data_ = std::move(data); }
  // The height all rows take.
  double contentRowsHeight() const;

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }

  void MyCellDeleteItemItem(MyCell& cell, const nlohmann::json& item) override;
  void MyCellAddItemItem(MyCell& cell) override;

  DocumentTableViewDelegate* documentDelegate = nullptr;  // not owned

 private:
  std::vector<nlohmann::json> data_;
};
