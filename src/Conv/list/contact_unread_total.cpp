// The chats tab's unread total: the badge of its tab, the mark-all-read
// footer and the "com_tormi_orvix_im_unread" notice, and marking all read.
#include "Conv/list/contact_view_controller.h"

#include <cstdint>
#include <string>

#include "Conv/list/new_msg_number_util.h"
#include "platform/console_log.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/navigation_controller.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conversation.h"
#include "util/NotificationUtil.h"
#include "util/ui/UIAdapterUtil.h"

using namespace platform::ui;

void contactViewController::changeBadgeValue() { showNoReadNum(); }

void contactViewController::handleAppRefresh() { showNoReadNum(); }

void contactViewController::showNoReadNum() {
  if (auto db = store()) displayAllUnreadMsgCount(db->getAllNumNotReadedMessge());
}

void contactViewController::displayAllUnreadMsgCount(int32_t total) {
  unread_total_ = total;
  if (person_table_) {
    if (total == 0) {
      UIAdapterUtil::setExtraCellLineHidden(*person_table_);
    } else {
      person_table_->setTableFooterView(footview_);
    }
  }
  // The badge goes on this screen's own tab (its navigation controller's
  // when it is wrapped in one), whichever place the tab has in the shell.
  const std::string badge = total > 0 ? NewMsgNumberUtil::badgeText(total) : "";
  tabBarItem().badgeValue = badge;
  if (auto* nav = navigationController()) nav->tabBarItem().badgeValue = badge;
  NotificationUtil::getUtil().sendNotificationWithNameAndObjectAndUserInfo("com_tormi_orvix_im_unread", {},
                                                                          {{"im_unread", total}});
}

bool contactViewController::isFooterShown() const {
  return person_table_ && footview_ && person_table_->tableFooterView() == footview_;
}

void contactViewController::makeReaded() {
  noteListChange();
  platform::Console::log("-----makeReaded");
  if (auto db = store()) db->setAllUnReadToReaded();
  for (auto& c : item_array_) {
    if (c->unread.get() > 0) c->unread = 0;
  }
  exeReloadData();
  displayAllUnreadMsgCount(0);
}
