// The member picker as a forward's target: the target named, the alert that
// confirms it (with the files' size on mobile data), and the hand-over.
#include "org/new_choose_member_view_controller.h"

#include <algorithm>

#include "Conv/history/chat_history_view.h"
#include "Conv/talk_session_util2.h"
#include "platform/checked_numbers.h"
#include "session/session_log.h"
#include "store/records/conv_record.h"
#include "store/records/emp.h"
#include "util/StringUtil.h"
#include "util/im_services.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

void NewChooseMemberViewController::createConvWhenTransferMsg() {
  const size_t n = now_selected_.size();
  if (n <= 1) return;
  if (n == 2) {
    new_conv_id_ = std::to_string(now_selected_[1]->emp_id());
    new_conv_title_ = now_selected_[1]->emp_name();
    new_conv_type_ = 0;
    return showForwardAlert();
  }
  new_conv_type_ = 1;
  createConv();
}

void NewChooseMemberViewController::showTransferToGroupTips() { showForwardAlert(); }

void NewChooseMemberViewController::showForwardAlert() {
  auto alert = AlertView::make(util::ui::localized("group_sure_sendTo"), "", this, util::ui::localized("cancel"),
                               {util::ui::localized("confirm")});
  setAlertViewTitleAndMessage(*alert);
  alert->show();
}

void NewChooseMemberViewController::setAlertViewTitleAndMessage(AlertView& alert) const {
  const std::string sureSendTo = util::ui::localized("group_sure_sendTo");
  std::string target;
  if (now_selected_.size() == 2) {
    target = now_selected_[1]->emp_name();
  } else {
    target = util::ui::localized("group_groupChats_d");
    const size_t at = target.find("%d");
    if (at != std::string::npos) target.replace(at, 2, std::to_string(now_selected_.size()));
  }
  alert.title = sureSendTo;
  alert.message = target;
  constexpr int kNewChooserMobileData = 1;
  if (util::imServices()->netType() != kNewChooserMobileData) return;
  // On mobile data the user sees what the files will cost before they go.
  std::string size;
  if (isComeFromFileAssistant) {
    size = getForwardFilesTotalSize();
  } else if (forward_record_ && forward_record_->isFileMsg()) {
    size = StringUtil::getDisplayFileSize(platform::leadingInteger<int>(forward_record_->file_size.get(), 0));
  } else {
    return;
  }
  alert.title = sureSendTo + target;
  alert.message = StringUtil::fillFormat(util::ui::localized("forward_gprs_tips"), {size});
}

std::string NewChooseMemberViewController::getForwardFilesTotalSize() const {
  constexpr int32_t kNewChooserFileExpired = 5;
  int64_t total = 0;
  for (const auto& r : forward_records_array_) {
    if (!r || r->send_flag.get() == kNewChooserFileExpired) continue;
    total += std::max<int64_t>(0, platform::leadingInteger<long long>(r->file_size.get(), 0LL));
  }
  return StringUtil::getDisplayFileSize(total);
}

void NewChooseMemberViewController::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
  if (index == 0) session::logf("Cancel Button Pressed");
  if (index != 1) return;
  // Closing the picker below can free it while the alert goes on to tell
  // its delegate of the dismissal: it must no longer point here.
  alert.delegate = nullptr;
  if (forward_record_) {
    // A person never written to gets his chat first, so the copy shows in
    // the conversation list.
    if (new_conv_type_ == 0) {
      conv::talkSessionUtil2::getTalkSessionUtil().createSingleConversationAndTitle(new_conv_id_, new_conv_title_);
    }
    forward_record_->conv_id = new_conv_id_;
    forward_record_->conv_type = new_conv_type_;
    if (isComeFromFileAssistant) {
      for (auto& r : forward_records_array_) {
        if (!r) continue;
        r->conv_id = new_conv_id_;
        r->conv_type = new_conv_type_;
      }
    }
    if (isComeFromChatHistory) {
      ChatHistoryView::forwardFromPicker(forward_record_);
    } else if (onForwardTarget) {
      onForwardTarget(*forward_record_);
    }
  }
  dismissPicker(true);
}
