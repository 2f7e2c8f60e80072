// The chat screen's smaller duties: the group-name bar of a newly created
// group, the conversation's background picture, the voice toggle's place
// and the page around a search hit.
#include <algorithm>
#include <filesystem>

#include "Conv/chat/chat_background.h"
#include "Conv/chat/chat_paging.h"
#include "Conv/chat/chat_text.h"
#include "Conv/chat/group_name_bar.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/chat/receipt_mode.h"
#include "Conv/chat/search_hit_page.h"
#include "Conv/chat/voice_input.h"
#include "Conv/talk_session_view_controller.h"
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
#include "util/ui/KRVLoadingView.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/safe_path.h"
#include "platform/checked_numbers.h"

using namespace platform::ui;

void talkSessionViewController::showCreateConvTips() {
  auto& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(StringUtil::getLocalizableString("please_wait"));
  indicator.showSpinner();
  indicator.show();
}

// --- the group-name bar ---

platform::ui::Button* talkSessionViewController::modifyGroupNameButton() const { return groupName_->button(); }
void talkSessionViewController::showModifyGroupNameButton() { groupName_->showModifyGroupNameButton(); }
void talkSessionViewController::displayModifyGroupNameButton() { groupName_->displayModifyGroupNameButton(); }
void talkSessionViewController::hideModifyGroupNameButton() { groupName_->hideModifyGroupNameButton(); }
void talkSessionViewController::openModifyGroupNameVC() { groupName_->openModifyGroupNameVC(); }

// --- the background ---

void talkSessionViewController::setChatBackground() {
  if (chatBackgroudView_) chatBackgroudView_->image = conv::chatBackgroundPicture(convId_);
}

// --- the voice toggle ---

void talkSessionViewController::showAndHideRecordBtn() { voice_->showAndHideRecordBtn(); }

// --- the page around a search hit ---

void talkSessionViewController::loadSearchResults(const Conversation& conv) {
  history_load_.cancel();
  isLoading_ = false;
  row_heights_.clear();
  convRecordArray_.clear();
  loaded_conv_id_ = convId_;
  const conv::ChatSearchPage::Loaded page = search_->load(conv);
  totalCount_ = page.totalCount;
  offset_ = page.olderRemain ? 1 : 0;
  loadCount_ = static_cast<int32_t>(convRecordArray_.size());
  chatTableView_->reloadData();
  chatTableView_->scrollToRowAtIndexPath(isMass() ? IndexPath{page.hitRow, 0} : IndexPath{0, page.hitRow},
                                         TableViewScrollPosition::Top, false);
  last_scroll_y_ = chatTableView_->contentOffset().y;
  initDraft();
}

const std::vector<std::shared_ptr<ConvRecord>>& talkSessionViewController::unloadQueryResultArray() const {
  return search_->waiting();
}

void talkSessionViewController::appendUnloadedQueryResults() {
  search_->appendWaiting();
  loadCount_ = static_cast<int32_t>(convRecordArray_.size());
  const Point keep = chatTableView_->contentOffset();
  chatTableView_->reloadData();
  chatTableView_->setContentOffset(keep);
}
