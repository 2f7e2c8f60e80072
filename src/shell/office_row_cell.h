// The look the office lists' rows share (a notice, a report): the office
// background that lights up while the row is touched, a title of at most
// two lines, a date under it, and the unread marker left of the title
// while the row is unread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class OfficeRowCell : public platform::ui::TableViewCell {
 public:
  explicit OfficeRowCell(const std::string& reuseIdentifier);

  int32_t isRead() const { return isRead_; }
  void setIsRead(int32_t read);
  void setHighlighted(bool highlighted, bool animated) override;
  // Places the unread marker; each row places its own labels after it.
  void layoutSubviews() override;
  std::string consoleDescription() const override { return isRead_ == 0 ? "(未读)" : ""; }

  std::shared_ptr<platform::ui::ImageView> isReadImageView;
  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::Label> dateLabel;
  std::shared_ptr<platform::ui::ImageView> bgImageView;

 private:
  int32_t isRead_ = 0;
};
