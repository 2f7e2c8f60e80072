// The session layer's notices the chat screen follows while it lives: the
// group's creation, the send answers, new and offline messages, the
// members' and the title's changes, read notices and receipts.
#include "Conv/talk_session_view_controller.h"

#include <cstdint>
#include <string>
#include <vector>

#include "Conv/chat/chat_paging.h"
#include "Conv/chat/mass_chat.h"
#include "Conv/chat/portal_message.h"
#include "Conv/chat/presence_change.h"
#include "Conv/talk_session_internal.h"
#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "session/messages/mass_reply.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/PSBackButtonUtil.h"

using namespace platform::ui;

// A presence notice: the new presence goes into every shown record of
// those senders.
void talkSessionViewController::empStatusChange(const platform::Notification& note) {
  presence_->empStatusChange(note);
}

void talkSessionViewController::handleCmd(const platform::Notification& note) {
  auto im = session::imNotificationOf(note.object);
  if (!im) return;
  const nlohmann::json& info = im->info;
  switch (im->cmdId) {
    case 6: {
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
      if (chat_internal::textOf(info, "CONV_ID") != convId_) return;
      first_.awaitingCreation = false;
      last_msg_id_ = 0;
      if (first_.convId == convId_) sendFirstMessages();
      portal_->groupCreated(list_.convRecordArray.empty() ? 0 : list_.convRecordArray.back()->msgId.get());
      return;
    }
    case 7:
    case 8: {
      // A refusal without an id names no conversation: while this screen
      // waits for its creation it is the answer to it (the only one under
      // way), else the wait would never end.
      const std::string id = chat_internal::textOf(info, "CONV_ID");
      const bool ours = id == convId_ || (id.empty() && first_.awaitingCreation);
      if (ours || im->cmdId == 8) {
        KRVLoadingView::currentIndicator().hiddenForcibly(true);
        portal_->groupNotCreated();
      }
      // The time-out names no conversation: it is this screen's when the
      // screen waits for a creation.
      if (ours || (im->cmdId == 8 && first_.awaitingCreation)) {
        first_.awaitingCreation = false;
        if (first_.convId == convId_) failFirstMessages();
        AlertView::make(StringUtil::getLocalizableString("hint"),
                        StringUtil::getLocalizableString(im->cmdId == 7 ? "group_creat_group_fail"
                                                                        : "group_creat_group_timeout"),
                        nullptr, StringUtil::getLocalizableString("confirm"))
            ->show();
      }
      return;
    }
    case 13: {
      // Mass records and chat records are counted apart: each answer names
      // its own kind of id.
      const std::string id = chat_internal::textOf(info, isMass() ? "mass_msg_id" : "MSG_ID");
      if (!id.empty()) updateStatusAndStatus(id, "0");
      if (!id.empty()) portal_->sendAnswered(platform::leadingInteger<int>(id, 0), true);
      return;
    }
    case 14: {
      // A refused send shows failed, with the resend action.
      const std::string id = chat_internal::textOf(info, isMass() ? "mass_msg_id" : "MSG_ID");
      if (id.empty()) return;
      updateStatusAndStatus(id, "1");
      markSendFlag(platform::leadingInteger<int>(id, 0), chat_internal::kStateSendFailed);
      portal_->sendAnswered(platform::leadingInteger<int>(id, 0), false);
      return;
    }
    case session::kMassReplyStoredCmd:
      // A receiver replied: the card of that record counts its repliers again.
      mass_->replyStored(info);
      return;
    case 19: {
      auto it = note.userInfo.find("msg_notice");
      if (it == note.userInfo.end() || !it->is_object()) return;
      // A stored message is a chat record; a mass chat's list holds records
      // of the mass store, whose ids are counted apart.
      if (!isMass() && chat_internal::textOf(*it, "convId") == convId_ && isAppeared()) {
        displayMsg(chat_internal::textOf(*it, "msgId"));
      }
      if (isAppeared()) showNoReadNum();
      return;
    }
    case 20: {
      auto it = note.userInfo.find("offline_msgs");
      if (it == note.userInfo.end() || !it->is_array() || !isAppeared()) return;
      std::vector<std::string> mine;
      for (const auto& m : *it) {
        if (chat_internal::textOf(m, "conv_id") == convId_) mine.push_back(chat_internal::textOf(m, "msg_id"));
      }
      if (mine.size() > static_cast<size_t>(conv::kChatPageRecords)) {
        orvix()->updateTextMessageToReadState(convId_);
        getRecordsByConvId();
      } else {
        for (const auto& id : mine) displayMsg(id);
      }
      return;
    }
    case 35:
      if (chat_internal::textOf(note.userInfo, "conv_id") == convId_) {
        getSendEnable();
        setRightBtn();
      }
      return;
    case 36:
      if (chat_internal::textOf(note.userInfo, "conv_id") == convId_) {
        titleStr_ = chat_internal::textOf(note.userInfo, "group_name");
      }
      return;
    case 25:
      if (talkType_ == 0) setRightBtn();
      return;
    case 38: {  // the read notice of a received message went out
      if (isMass()) return;
      // Only an acknowledgement of this conversation's message.
      auto acknowledged = getConvRecordByMsgId(chat_internal::textOf(info, "MSG_ID"));
      if (!acknowledged || acknowledged->conv_id.get() != convId_) return;
      // Every shown part of that message (a text arrives in parts with one
      // network id) keeps the notice as sent.
      const std::string origin = chat_internal::textOf(info, "origin_msg_id");
      if (origin.empty()) return;
      const int64_t network = platform::leadingInteger<long long>(origin, 0LL);
      bool matched = false;
      for (int i = static_cast<int>(list_.convRecordArray.size()) - 1; i >= 0; --i) {
        ConvRecord& r = *list_.convRecordArray[i];
        if (r.origin_msg_id.get() != network) {
          if (matched) break;
          continue;
        }
        matched = true;
        r.readNoticeFlag = 1;
        prepareRecord(r);
      }
      if (matched) reloadTableData();
      return;
    }
    case 41:  // read states came from the user's other devices
      if (!info.is_null() && backButton_) {
        PSBackButtonUtil::showNoReadNumAndButtonAndBtnTitle(0, *backButton_,
                                                            StringUtil::getLocalizableString("main_chats"));
      }
      return;
    case 21: {  // someone read an own receipt message
      if (isMass()) return;  // mass messages ask for no receipts
      const int32_t id = platform::leadingInteger<int>(chat_internal::textOf(info, "MSG_ID"), 0);
      auto stored = getConvRecordByMsgId(std::to_string(id));
      if (!stored || stored->conv_id.get() != convId_) return;
      const int i = getArrayIndexByMsgId(id);
      if (i < 0) return;
      // The stored record carries the new read count.
      stored->isTimeDisplay = list_.convRecordArray[i]->isTimeDisplay.get();
      list_.convRecordArray[i] = stored;
      refreshRowOf(i);
      return;
    }
    default:
      return;
  }
}
