// One office row (a notice or an approval): its title in at most two lines,
// its date, and the unread marker left of the title while it is unread.
#pragma once

#include <cstdint>
#include <memory>

#include "NetWorks/cache/portal_store.h"
#include "shell/office_row_cell.h"

class OaNoticeListCell : public OfficeRowCell {
 public:
  OaNoticeListCell();
  static std::shared_ptr<OaNoticeListCell> loadFromXib() { return std::make_shared<OaNoticeListCell>(); }

  void setOaNoticeEntity(const networks::ObjectPtr& entity);
  const networks::ObjectPtr& oaNoticeEntity() const { return entity_; }
  void layoutSubviews() override;

 private:
  networks::ObjectPtr entity_;
};
