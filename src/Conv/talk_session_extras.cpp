// The chat screen's smaller duties: the wait while a new group is created,
// the conversation's background picture and the page around a search hit.
#include "Conv/talk_session_view_controller.h"

#include <algorithm>
#include <filesystem>

#include "Conv/chat/chat_background.h"
#include "Conv/chat/chat_paging.h"
#include "Conv/chat/chat_text.h"
#include "Conv/chat/group_name_bar.h"
#include "Conv/chat/receipt_mode.h"
#include "Conv/chat/search_hit_page.h"
#include "Conv/chat/voice_input.h"
#include "Conv/render/talk_session_util.h"
#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/conv/query_dao.h"
#include "store/records/conv_record.h"
#include "store/records/conversation.h"
#include "store/records/shared_records.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/safe_path.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"

using namespace platform::ui;

void talkSessionViewController::showCreateConvTips() {
  auto& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(StringUtil::getLocalizableString("please_wait"));
  indicator.showSpinner();
  indicator.show();
}

// --- the background ---

void talkSessionViewController::setChatBackground() {
  if (chatBackgroudView_) chatBackgroudView_->image = conv::chatBackgroundPicture(convId_);
}

// --- the page around a search hit ---

// Up to ten records before the hit and the rest to the newest; more than
// twenty wait in unloadQueryResultArray until the list is scrolled to its
// end.
void talkSessionViewController::loadSearchResults(const Conversation& conv) {
  list_.historyLoad.cancel();
  list_.isLoading = false;
  list_.rowHeights.clear();
  list_.convRecordArray.clear();
  list_.loadedConvId = convId_;
  const conv::ChatSearchPage::Loaded page = search_->load(conv);
  list_.totalCount = page.totalCount;
  list_.offset = page.olderRemain ? 1 : 0;
  list_.loadCount = static_cast<int32_t>(list_.convRecordArray.size());
  chatTableView_->reloadData();
  chatTableView_->scrollToRowAtIndexPath(isMass() ? IndexPath{page.hitRow, 0} : IndexPath{0, page.hitRow},
                                         TableViewScrollPosition::Top, false);
  list_.lastScrollY = chatTableView_->contentOffset().y;
  initDraft();
}

void talkSessionViewController::appendUnloadedQueryResults() {
  search_->appendWaiting();
  list_.loadCount = static_cast<int32_t>(list_.convRecordArray.size());
  const Point keep = chatTableView_->contentOffset();
  chatTableView_->reloadData();
  chatTableView_->setContentOffset(keep);
}
