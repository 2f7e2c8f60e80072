/*
 * Prepares a shared chat screen for a group, checks and starts a directory search, and redraws a
 * single avatar row in whichever table is showing. The functions keep no state of their own and
 * work on the views and lists the caller passes in.
 */
#include "org/directory_screen_steps.h"

#include "Conv/chat_opener.h"
#include "org/org_tunables.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/bars.h"
#include "platform/ui/search_display_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/utf16.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conversation.h"
#include "store/records/emp.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace org {

std::shared_ptr<conv::OpenableChat> groupChatOf(const std::shared_ptr<Conversation>& conv) {
  auto chat = conv::chatOpener();
  chat->setTalkType(1);
  chat->setTitleStr(org::entryName(conv));
  chat->setConvId(conv->conv_id.get());
  chat->setNeedUpdateTag(true);
  auto db = OrvixDAO::getDatabase();
  // Without a database the member list is set to empty, so members of a chat shown earlier do not
  // remain.
  chat->setConvEmps(db ? db->getAllConvEmpBy(conv->conv_id.get()) : std::vector<std::shared_ptr<Emp>>{});
  chat->setLast_msg_id(conv->last_msg_id.get());
  return chat;
}

bool beginDirectorySearch(SearchBar& bar, const std::string& text, Button& background) {
  // The length is counted in UTF-16 units. A short text returns before the keyboard and the cover
  // are touched, so the user can go on typing.
  if (utf16Length(text) < kSearchButtonMinChars) {
    AlertView::make(util::ui::localized("search_tip"), "", nullptr, util::ui::localized("confirm"))->show();
    return false;
  }
  bar.endEditing();
  background.hidden = true;
  KRVLoadingView::currentIndicator().setCenterMessage(util::ui::localized("searching"));
  KRVLoadingView::currentIndicator().show();
  return true;
}

namespace {

void reloadRow(TableView& table, size_t row) {
  table.beginUpdates();
  table.reloadRowsAtIndexPaths({IndexPath{0, static_cast<int>(row)}});
  table.endUpdates();
}

}  // namespace

void reloadAvatarRow(SearchDisplayController& search, const std::vector<std::shared_ptr<Emp>>& results,
                     TableView& tree, const std::vector<DirItem>& items, int32_t empId) {
  // An open search ends here even without a match; the tree row is then not redrawn.
  if (search.isActive()) {
    for (size_t i = 0; i < results.size(); ++i) {
      if (results[i]->emp_id() == empId) return reloadRow(search.searchResultsTableView(), i);
    }
    return;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    // Employees come before departments in the list, so the first department ends the search for
    // the row.
    if (asDept(items[i])) return;
    const auto* e = asEmp(items[i]);
    if (e && (*e)->emp_id() == empId) return reloadRow(tree, i);
  }
}

}  // namespace org
