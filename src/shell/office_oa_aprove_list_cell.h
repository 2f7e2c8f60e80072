// One row of the office home's approval and notice lists: the read picture
// left of the title (at most two lines), the date, for an approval its
// initiator and a mark when it cannot be handled on the phone, the rule
// lines of its place in the list, and the separator under it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "NetWorks/cache/portal_store.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class OfficeOAAproveListCell : public platform::ui::TableViewCell {
 public:
  // The place of the row in its list: it decides the rule lines drawn.
  enum VerticalType : int32_t { kLast = 0, kFirst = 1, kMiddle = 2, kOnly = 3 };

  OfficeOAAproveListCell();
  static std::shared_ptr<OfficeOAAproveListCell> loadFromXib() { return std::make_shared<OfficeOAAproveListCell>(); }

  // An approval: title, date ("yyyy.MM.dd"), initiator, the not-on-the-phone
  // mark when its "allowmobile" is 0, and its read state.
  void setOaApproveEntity(const networks::ObjectPtr& entity);
  // A notice: title, date and read state; no initiator, no mark.
  void setOaNoticeEntity(const networks::ObjectPtr& entity);
  void setEntityTitleString(const std::string& title);
  void setCellVerticalType(int32_t type);
  int32_t cellVerticalType() const { return verticalType_; }
  // Read: "cell_office_read" and a grey title; unread: "cell_office_unread"
  // and the dark title.
  void setIsRead(int32_t read);
  int32_t isRead() const { return isRead_; }
  const networks::ObjectPtr& entity() const { return entity_; }

  void layoutSubviews() override;
  std::string consoleDescription() const override;

  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::Label> dateLabel;
  std::shared_ptr<platform::ui::Label> initiatorLabel;
  std::shared_ptr<platform::ui::Label> notMobileLabel;
  std::shared_ptr<platform::ui::ImageView> isReadImageView;
  std::shared_ptr<platform::ui::ImageView> topLineImageView;
  std::shared_ptr<platform::ui::ImageView> bottomLineImageView;
  std::shared_ptr<platform::ui::ImageView> separatorImageView;
  // The title's height as the list measured it (0: one line).
  double titleHeight = 0;

 private:
  void showCommon(const networks::ObjectPtr& entity);
  networks::ObjectPtr entity_;
  int32_t isRead_ = 0;
  int32_t verticalType_ = kMiddle;
};
