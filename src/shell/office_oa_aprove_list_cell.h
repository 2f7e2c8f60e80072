// One approval row (or notice row): the read mark left of the title, the
// initiator and the date below it, the red mark of an item that cannot be
// handled on the phone, and the halves of a timeline line at the left.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "NetWorks/cache/portal_store.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class OfficeOAAproveListCell : public platform::ui::TableViewCell {
 public:
  // The row's place in its list, which decides the timeline halves shown.
  enum VerticalType : int32_t { kLast = 0, kFirst = 1, kMiddle = 2, kOnly = 3 };

  OfficeOAAproveListCell();
  static std::shared_ptr<OfficeOAAproveListCell> loadFromXib() { return std::make_shared<OfficeOAAproveListCell>(); }

  void setOaApproveEntity(const networks::ObjectPtr& entity);
  void setOaNoticeEntity(const networks::ObjectPtr& entity);
  void setIsRead(int32_t read);
  int32_t isRead() const { return isRead_; }
  void setCellVerticalType(int32_t type);
  void setEntityTitleString(std::optional<std::string> title) { entityTitleString = std::move(title); }
  void setHighlighted(bool highlighted, bool animated) override;
  void layoutSubviews() override;
  std::string consoleDescription() const override;

  std::shared_ptr<platform::ui::Label> titleLabel, dateLabel, initorLabel, labelAllowMobile;
  std::shared_ptr<platform::ui::ImageView> iconDatetimeImageView, iconInitorImageView, iconAllowMobile,
      iconAllowMobileImageView, isReadApproveImageView, lineTopImageView, lineBottomImageView, separatorImageView;
  std::shared_ptr<platform::ui::View> detailContentView;
  networks::ObjectPtr oaApproveEntity, oaNoticeEntity;
  std::optional<std::string> entityTitleString;
  int32_t cellVerticalType = 3;

 private:
  void fill(const networks::ObjectPtr& entity);
  int32_t isRead_ = 0;
};
