// One row of a task's attachment list: the attached document's title with a
// delete button, or, on the row without a document, the button that adds
// one. The list's first row also carries the list's heading.
#pragma once

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class MyCell;

// The row's two buttons.
class MyCellDelegate {
 public:
  virtual ~MyCellDelegate() = default;
  // The delete button of a row with a document ({"title", "documentID",
  // "downloadURL"}).
  virtual void MyCellDeleteItemItem(MyCell& /*cell*/, const nlohmann::json& /*item*/) {}
  // The add button of the row without a document.
  virtual void MyCellAddItemItem(MyCell& /*cell*/) {}
};

class MyCell : public platform::ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "cellId";
  // The heading area on the first row.
  static constexpr double kHeadingPoints = 43;
  MyCell();
  static std::shared_ptr<MyCell> loadFromXib() { return std::make_shared<MyCell>(); }

  // The document of the row; none on the add row. Lays the row out again.
  void setEntity(std::optional<nlohmann::json> entity);
  const std::optional<nlohmann::json>& entity() const { return entity_; }
  void setIsFirst(bool first);
  bool isFirst() const { return isFirst_; }
  void setHiddenDeleteButton(bool hidden);
  bool hiddenDeleteButton() const { return hiddenDeleteButton_; }

  void layoutSubviews() override;

  MyCellDelegate* delegate = nullptr;  // not owned
  std::shared_ptr<platform::ui::Label> txtLabel;
  std::shared_ptr<platform::ui::View> titleBackView;
  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::View> addBtnBackView;
  std::shared_ptr<platform::ui::Button> addBtn;
  std::shared_ptr<platform::ui::View> delBtnBackView;
  std::shared_ptr<platform::ui::Button> deleteBtn;

 private:
  void applyState();
  std::optional<nlohmann::json> entity_;
  bool isFirst_ = false;
  bool hiddenDeleteButton_ = false;
};
