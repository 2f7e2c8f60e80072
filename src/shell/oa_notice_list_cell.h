// One office row (a notice or an approval): its title in at most two lines,
// its date, and the unread marker left of the title while it is unread.
#pragma once

#include <cstdint>
#include <memory>

#include "NetWorks/cache/portal_store.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class OaNoticeListCell : public platform::ui::TableViewCell {
 public:
  OaNoticeListCell();
  static std::shared_ptr<OaNoticeListCell> loadFromXib() { return std::make_shared<OaNoticeListCell>(); }

  void setOaNoticeEntity(const networks::ObjectPtr& entity);
  const networks::ObjectPtr& oaNoticeEntity() const { return entity_; }
  int32_t isRead() const { return isRead_; }
  void setIsRead(int32_t read);
  void setHighlighted(bool highlighted, bool animated) override;
  void layoutSubviews() override;
  std::string consoleDescription() const override;

  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::Label> dateLabel;
  std::shared_ptr<platform::ui::ImageView> isReadImageView;
  std::shared_ptr<platform::ui::ImageView> bgImageView;

 private:
  networks::ObjectPtr entity_;
  int32_t isRead_ = 0;
};
