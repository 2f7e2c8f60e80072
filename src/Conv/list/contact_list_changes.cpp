// The chats tab kept current from the store's and the session's change
// notifications: one row changed, added or removed, avatars, presence,
// the login answers and the rebuild after the offline messages.
#include "Conv/list/contact_view_controller.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Conv/list/notification_entries.h"
#include "platform/checked_numbers.h"
#include "platform/console_log.h"
#include "session/manager/net_manger.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conversation.h"
#include "store/records/emp.h"
#include "util/LogUtil.h"
#include "util/ui/ImageUtil.h"
#include "util/ui/KRVLoadingView.h"

using namespace conv::chats_entries;

using namespace platform::ui;

// Looks the conversation up by id, then lets the command number pick the change. Most commands
// ignore a conversation that is not listed; 1, 2, 7, 8 and 11 can fetch it from the store and add
// it. item_array_ holds the order and item_dic_ the lookup by id, and both must point to the same
// objects, or an edit made through one would not show in the other.
void contactViewController::processNewConvNotification(const OrvixNotification& n) {
  noteListChange();
  const nlohmann::json& info = n.info;
  // Has to come before the object check, which would drop a notification without info.
  if (n.cmdId == 4) {
    // Every conversation was deleted; this kind carries no info.
    item_array_.clear();
    item_dic_.clear();
    exeReloadData();
    showNoReadNum();
    return;
  }
  if (!info.is_object()) return;
  std::string convId;
  if (auto it = info.find("conv_id"); it != info.end()) {
    // The id may arrive as text or as a number: 123 and "123" find the same row. Any other type
    // gives an empty id.
    convId = it->is_string() ? it->get<std::string>() : it->is_number() ? std::to_string(platform::jsonInteger<int64_t>(*it, 0)) : "";
  }
  // A missing key or a value of an unsuitable type yields the fallback. Callers pass the field's
  // current value to leave it unchanged in that case.
  auto intOf = [&info](const char* key, int32_t fallback) -> int32_t {
    auto it = info.find(key);
    if (it == info.end()) return fallback;
    if (it->is_number()) return platform::jsonInteger<int32_t>(*it, 0);
    if (it->is_string()) {
      return platform::leadingInteger<int>(it->get<std::string>(), fallback);
    }
    return fallback;
  };
  // Keeps "absent" apart from "empty": an empty conv_draft clears the draft shown, while a missing
  // one leaves it.
  auto strOf = [&info](const char* key) -> std::optional<std::string> {
    auto it = info.find(key);
    if (it == info.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto conv = listed(convId);
  // SIZE_MAX stands for a conversation that is not in item_array_.
  const size_t index = indexOf(convId);
  switch (n.cmdId) {
    case 0:
      if (conv) {
        conv->recv_flag = intOf("rcv_msg_flag", conv->recv_flag.get());
        reloadDataAtIndex(index);
      }
      break;
    case 8:
      if (conv) {
        // A change without its text leaves the one shown.
        const auto draft = strOf("conv_draft");
        if (draft && conv->lastInput_msg.get() != *draft) {
          conv->lastInput_msg = *draft;
          reloadData();
        }
        break;
      }
      // Reached only for an unlisted conversation: a draft saved there brings the conversation
      // into the list, read afresh from the store.
      [[fallthrough]];
    case 1:
    case 2:
    case 7:
    case 11: {
      // Done before the store is read, so the badge is refreshed even when the conversation cannot
      // be found.
      if (n.cmdId == 2) changeBadgeValue();
      auto db = store();
      auto fresh = db ? db->getConversationByConvId(convId) : nullptr;
      if (!fresh) break;
      if (fresh->conv_type.get() == 5 || fresh->conv_type.get() == 6) changeBadgeValue();
      if (conv) {
        // Guards the write below, which would otherwise land far outside the array.
        if (index == SIZE_MAX) break;
        // The fresh record replaces the old object in both containers, so later lookups by id edit
        // the row that is displayed.
        item_array_[index] = fresh;
        item_dic_[convId] = fresh;
        reloadData();
      } else {
        std::vector<std::shared_ptr<Conversation>> list;
        list.reserve(item_array_.size() + 1);
        // Goes in front so that the cut at kMaxListed takes an older row and not this one; the
        // sort then decides its real position.
        list.push_back(fresh);
        list.insert(list.end(), item_array_.begin(), item_array_.end());
        // The new one is always listed: the one that was last drops out,
        // then the new one sorts to its place.
        if (list.size() > kMaxListed) list.pop_back();
        store::sortConversations(list);
        // Rebuilt from the final list, so a row dropped by the cut also disappears from the
        // lookup.
        item_dic_.clear();
        for (auto& c : list) item_dic_[c->conv_id.get()] = c;
        item_array_ = std::move(list);
        exeReloadData();
      }
      break;
    }
    case 3:
      if (conv) {
        if (auto t = strOf("conv_title")) conv->conv_title = *t;
        conv->create_emp_id = intOf("create_emp_id", conv->create_emp_id.get());
        if (auto t = strOf("create_time")) conv->create_time = *t;
        reloadDataAtIndex(index);
      }
      break;
    case 5:
      if (conv) {
        if (auto t = strOf("conv_title")) conv->conv_title = *t;
        reloadDataAtIndex(index);
      }
      break;
    case 6:
      if (conv) {
        // Compares pointers, not ids, which works because the lookup and the array share their
        // objects.
        item_array_.erase(std::remove(item_array_.begin(), item_array_.end(), conv), item_array_.end());
        item_dic_.erase(convId);
        exeReloadData();
        showNoReadNum();
      }
      break;
    case 9:
      if (conv) {
        if (auto last = conv->last_record.get(); last) {
          if (auto t = strOf("last_msg_time")) last->msg_time = *t;
        }
        reloadData();
      }
      break;
    case 12:
      // Stops at zero: 3 becomes 2, while 0 stays and the row is not redrawn. The badge is
      // refreshed in either case, also for a conversation that is not listed.
      if (conv && conv->unread.get() >= 1) {
        conv->unread = conv->unread.get() - 1;
        reloadDataAtIndex(index);
      }
      changeBadgeValue();
      break;
    case 13:
      // The is_tip_me mark is cleared together with the count, and only when there was something
      // unread.
      if (conv && conv->unread.get() >= 1) {
        conv->unread = 0;
        conv->is_tip_me = false;
        reloadDataAtIndex(index);
      }
      changeBadgeValue();
      break;
    case 14:
      if (conv) {
        auto last = conv->last_record.get();
        // INT32_MIN marks a missing send_flag, and such a notification is ignored.
        const int32_t flag = intOf("send_flag", INT32_MIN);
        // Only the message the row currently shows may change its flag; a result for an earlier
        // message has another msg_id and is passed over.
        if (last && flag != INT32_MIN && conv->last_msg_id.get() == intOf("msg_id", INT32_MIN) &&
            last->send_flag.get() != flag) {
          last->send_flag = flag;
          reloadDataAtIndex(index);
        }
      }
      break;
    case 15:
      // With the id at 0, a later command 14 for the former last message no longer matches. The
      // row is not redrawn here.
      if (conv) conv->last_msg_id = 0;
      break;
    case 16:
      refreshConvListLogo(info);
      break;
    case 17:
      if (conv && info.contains("setTop_Flag")) {
        conv->isSetTop = intOf("setTop_Flag", conv->isSetTop ? 1 : 0) != 0;
        reloadData();
      }
      break;
    case 18:
      if (conv) {
        conv->unread = intOf("unread_msg_count", conv->unread.get());
        reloadDataAtIndex(index);
      }
      changeBadgeValue();
      break;
    default:
      break;
  }
}

// Applies an employee's new avatar to the rows that show it: type 1 conversations through their
// member grid, type 0 ones through their employee record. An emp_id of 0, which also results from
// a missing or unreadable one, ends the call.
void contactViewController::refreshConvListLogo(const nlohmann::json& info) {
  int32_t empId = 0;
  if (auto it = info.find("emp_id"); it != info.end()) {
    if (it->is_number_integer()) {
      empId = it->get<int32_t>();
    } else if (it->is_string()) {
      empId = platform::leadingInteger<int32_t>(it->get_ref<const std::string&>(), 0);
    }
  }
  if (empId == 0) return;
  const std::string logo = entryText(info, "emp_logo");
  auto db = store();
  // Runs through the whole list, since one employee can belong to several groups besides having a
  // conversation of their own.
  for (size_t i = 0; i < item_array_.size(); ++i) {
    auto& conv = *item_array_[i];
    bool changed = false;
    if (conv.conv_type.get() == 1) {
      if (auto members = conv.groupLogoEmpArray) {
        for (auto& member : *members) {
          if (!member || member->emp_id() != empId) continue;
          if (db) db->asynCreateMergedLogoWithConvIdAndConvTitle(conv.conv_id.get(), conv.conv_title.get());
          AvatarEmp avatar;
          avatar.emp_id = member->emp_id();
          avatar.emp_logo = member->emp_logo();
          avatar.emp_sex = member->emp_sex;
          avatar.hideState = member->permission && member->permission->hideState();
          // A picture that cannot be read leaves the one the grid shows.
          if (auto picture = ImageUtil::getLogo(avatar)) member->setLogoImage(picture);
          changed = true;
          // One matching member is enough for this group; the outer loop goes on with the next
          // row.
          break;
        }
      }
    } else if (conv.conv_type.get() == 0 && platform::leadingInteger<long>(conv.conv_id.get(), 0L) == empId) {
      // In a type 0 conversation the id is the employee's number: emp_id 1024 matches the row
      // whose conv_id is "1024".
      if (auto emp = conv.emp.get()) {
        emp->setEmp_logo(logo);
        changed = true;
      }
    }
    if (changed) reloadDataAtIndex(i);
  }
}

// For commands 1, 39 and 40 the notification is only a trigger; the state shown is read from
// StatusMonitor.
void contactViewController::handleCmd(const OrvixNotification& n) {
  switch (n.cmdId) {
    case 1:
      platform::Console::log(std::string(__func__) + ",登录成功");
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
      displayStatusOnMainThread();
      break;
    case 39:
    case 40:
      displayStatusOnMainThread();
      break;
    case 2:
      platform::Console::log("登录失败");
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
      // A missing RESULT becomes a null json, which loginFailed accepts and judges by a default
      // ConnResult.
      loginFailed(n.info.is_object() ? n.info.value("RESULT", nlohmann::json()) : nlohmann::json());
      break;
    case 3:
      platform::Console::log(std::string(__func__) + "登录超时");
      stopLinking();
      break;
    case 41: {
      bool changed = false;
      // On a json value that is not an object, find returns end(), so info needs no type check
      // first.
      if (auto it = n.info.find("unread_msg_count_array"); it != n.info.end() && it->is_array()) {
        for (const auto& e : *it) {
          if (!e.is_object()) continue;
          auto c = listed(entryText(e, "conv_id"));
          if (c && e.contains("unread_msg_count") && e["unread_msg_count"].is_number_integer()) {
            c->unread = platform::jsonInteger<int32_t>(e["unread_msg_count"], c->unread.get());
            changed = true;
          }
        }
      }
      // One reload after the whole batch rather than one for each count.
      if (changed) exeReloadData();
      // The total is taken from the notification, not summed from the rows, because conversations
      // that are not listed were skipped above.
      if (auto it = n.info.find("all_unread_msg_count"); it != n.info.end() && it->is_number_integer()) {
        displayAllUnreadMsgCount(platform::jsonInteger<int32_t>(*it, 0));
      }
      break;
    }
    default:
      break;
  }
}

// Updates presence in type 0 rows only. The first matching row ends the search for an entry, and
// the next entry starts again from the top of the list.
void contactViewController::empStatusChange(const nlohmann::json& userInfo) {
  if (!userInfo.is_object()) return;
  auto it = userInfo.find("status_change_array");
  if (it == userInfo.end() || !it->is_array()) return;
  bool changed = false;
  for (const auto& e : *it) {
    if (!e.is_object()) continue;
    const int32_t empId = entryNumber(e, "emp_id", 0);
    for (auto& c : item_array_) {
      auto emp = c->emp.get();
      if (c->conv_type.get() == 0 && emp && emp->emp_id() == empId) {
        // Passing the current value as fallback keeps the status or login type that an entry
        // leaves out.
        emp->setEmp_status(entryNumber(e, "emp_status", emp->emp_status()));
        emp->setLoginType(entryNumber(e, "emp_login_type", emp->loginType()));
        // Tested before the flag is set, so a batch logs this once however many rows change.
        if (!changed) platform::Console::log("contact view 发现一个用户状态改变了");
        changed = true;
        break;
      }
    }
  }
  if (changed) exeReloadData();
}

void contactViewController::rcvOfflineMsgFinish() { offlineRebuildPass(1); }

// Reads the stored list and compares its unread sum with the manager's running count. If they
// differ, it reads again until they agree or the passes run out: rows adding up to 7 against a
// count of 9 on pass 1 lead to pass 2.
void contactViewController::offlineRebuildPass(int pass) {
  readStoredList([this, pass](StoredList stored) {
    // Summed in 64 bits so that adding up many row counts cannot overflow an int.
    int64_t shown = 0;
    for (const auto& c : stored.list) {
      if (c) shown += c->unread.get();
    }
    auto manager = NetManger::getManger();
    // Without a manager there is nothing to compare with, so the sum is set against itself and the
    // first read is accepted.
    const int64_t kept = manager ? manager->noReadCount.load() : shown;
    // The rows' counts include channels the total leaves out (and the total
    // broadcasts whose row may not be listed), so they may never agree:
    // after the last pass the list is shown as it is.
    if (shown != kept && pass < kOfflineRebuildPasses) {
      LogUtil::debug("处理离线消息 一开始获取的离线消息个数=" + std::to_string(shown) +
                     ",此时离线消息个数 = " + std::to_string(kept));
      offlineRebuildPass(pass + 1);
      // Leaves before anything is shown, so the list on screen stays until a read is accepted.
      return;
    }
    displayAllUnreadMsgCount(stored.total);
    // Only the list is moved out; stored.total stays readable for the log line below.
    replaceList(std::move(stored.list));
    exeReloadData();
    if (shown == kept) {
      LogUtil::debug("处理离线消息 开始的离线消息个数与此时离线个数相等=" + std::to_string(stored.total));
    }
    LogUtil::debug("rcvOfflineMsgFinish end");
  });
}
