// The base of the portal's grouped settings-style cells: thin separator
// lines on top and at the bottom chosen by the cell's place in its group
// (one full line above a group, indented lines between its cells, one full
// line below it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/image_view.h"
#include "platform/ui/table_view_cell.h"

class GroupTableViewCell : public platform::ui::TableViewCell {
 public:
  enum PositionType : int32_t { kNoLines = 0, kSingle = 1, kFirst = 2, kMiddle = 3, kLast = 4 };
  static constexpr double kLineHeightPoints = 0.5;
  static constexpr int32_t kDefaultLineIndentPoints = 20;

  explicit GroupTableViewCell(platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
                              std::string reuseIdentifier = "")
      : TableViewCell(style, std::move(reuseIdentifier)) {}
  // The cells laid out in an interface file make their two lines here; cells
  // made in code without it draw none.
  void awakeFromNib();

  int32_t cellPositionType() const { return position_; }
  void setCellPositionType(int32_t type);
  int32_t lineIndent() const { return line_indent_; }
  void setLineIndent(int32_t indent) { line_indent_ = indent; }
  void addTopLine();
  void addBottomLine();
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::ImageView> topLineImageView;
  std::shared_ptr<platform::ui::ImageView> bomttonLineImageView;

 private:
  void placeLine(const std::shared_ptr<platform::ui::ImageView>& line, double x);
  int32_t position_ = kNoLines;
  int32_t line_indent_ = 0;
};
