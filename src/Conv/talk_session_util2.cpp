/*
 * Writes new conversations to the local database and tracks file transfers in two in-memory lists.
 * Kind decides the store: groups and single chats go to OrvixDAO, mass conversations to MassDAO,
 * and the two creating overloads pass a call on to each other when the kind belongs to the other
 * one. The lists live in one shared object, so they outlast any single chat screen. A transfer
 * enters a list through an add method, a reloaded record copies its state from the listed one by
 * msgId, and removal detaches the request before running the cancel callback.
 */
#include "Conv/talk_session_util2.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Conv/chat/chat_text.h"
#include "Conv/render/face_tokens.h"
#include "platform/bundle.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/records/dept.h"
#include "store/records/emp.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"

namespace conv {

namespace {

constexpr int32_t kGroupKind = 1;
constexpr int32_t kMassKind = 7;
constexpr size_t kConvIdUserChars = 8;
constexpr size_t kTitleUnits = 15;

std::string ownUserId() { return conn::getConn()->userId.get(); }

// `list` newest last; the last entry with the id.
template <typename List>
auto findLast(List& list, int32_t msgId) {
  // Searching from the back makes rend() the "not found" value, which callers must compare
  // against. The e.record test comes first because msgId() gives 0 for an entry without a record,
  // which would otherwise match a search for id 0.
  return std::find_if(list.rbegin(), list.rend(), [msgId](const auto& e) { return e.record && e.msgId() == msgId; });
}

}  // namespace

talkSessionUtil2& talkSessionUtil2::getTalkSessionUtil() {
  static talkSessionUtil2 shared;
  return shared;
}

std::string talkSessionUtil2::getDefaultTitleAndConvEmpArray(int32_t kind, const std::vector<std::shared_ptr<Emp>>& emps) {
  // All three pointers are checked because each is dereferenced below. A group with fewer members,
  // or with a null among the first three, falls through to the fixed title at the end. Members A,
  // B, C give "C,B,A".
  if (kind == kGroupKind && emps.size() >= 3 && emps[0] && emps[1] && emps[2]) {
    return emps[2]->emp_name() + "," + emps[1]->emp_name() + "," + emps[0]->emp_name();
  }
  if (kind == kMassKind) {
    // Unlike the IM's other texts, a mass conversation's name comes from the
    // application's own table in the device's language; empty when absent.
    const std::string key = "mass_send_msg";
    // A result equal to the key counts as a missing translation, so the raw key never shows up as
    // a title.
    std::string text = platform::Bundle::main().localizedString(key);
    return text == key ? std::string() : text;
  }
  return "会话";
}

// Prefixing eight zeros before taking the tail keeps the substr start from going below zero, even
// for an empty user id. With time text "1700000000", user "1234" and counter 0, the padded id is
// "000000001234", its tail "00001234", and the result "1700000000000012340". The counter is shared
// by all calls, so ids made by one user with the same time text repeat after ten.
std::string talkSessionUtil2::getNewConvIdByNowTime(const std::string& timeText) {
  static int counter = 0;
  std::string user = "00000000" + ownUserId();
  user = user.substr(user.size() - kConvIdUserChars);
  const int digit = counter;
  counter = (counter + 1) % 10;
  return timeText + user + std::to_string(digit);
}

void talkSessionUtil2::createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(
    int32_t kind, const std::string& convId, const std::string& title, const std::string& createTime,
    const std::vector<std::shared_ptr<Emp>>& emps, int32_t massTotalEmpCount) {
  // Only kind 7 is handed over here, and the other overload hands back every kind but 7, so the
  // two cannot call each other endlessly.
  if (kind == kMassKind) {
    std::vector<store::MassMember> members(emps.begin(), emps.end());
    createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(kind, convId, title,
                                                                                       createTime, members,
                                                                                       massTotalEmpCount);
    return;
  }
  // Kinds other than 1 and 7 end here with nothing stored.
  if (kind != kGroupKind) return;
  auto db = OrvixDAO::getDatabase();
  const std::string me = ownUserId();
  db->addConversation(nlohmann::json::array({{{"conv_id", convId},
                                              {"conv_type", "1"},
                                              {"conv_title", title},
                                              {"recv_flag", "0"},
                                              {"create_emp_id", me},
                                              {"create_time", createTime},
                                              {"last_msg_id", "-1"}}}));
  nlohmann::json rows = nlohmann::json::array();
  std::string names;
  for (const auto& emp : emps) {
    if (!emp) continue;
    // The user gets a member row like everyone else in the list, but is left out of the names for
    // the notice.
    rows.push_back({{"conv_id", convId}, {"emp_id", std::to_string(emp->emp_id())}});
    if (std::to_string(emp->emp_id()) != me) names += emp->getEmpName() + ",";
  }
  db->addConvEmp(rows);
  // With no other member there is nobody to name, so no notice is saved. The check also guards
  // pop_back, which needs a non-empty string and drops the trailing comma.
  if (names.empty()) return;
  names.pop_back();
  std::string text = StringUtil::getLocalizableString("group_notify_you_invite_x_join_group");
  // The placeholder is two characters long and is replaced by hand; a text without it is saved
  // unchanged.
  if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, names);
  conn::getConn()->saveGroupNotifyMsgAndMsgAndMsgTime(convId, text, conn::getConn()->getSCurrentTime());
}

void talkSessionUtil2::createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(
    int32_t kind, const std::string& convId, const std::string& title, const std::string& createTime,
    const std::vector<store::MassMember>& members, int32_t massTotalEmpCount) {
  if (kind != kMassKind) {
    std::vector<std::shared_ptr<Emp>> emps;
    for (const auto& m : members) {
      // Departments are dropped on this path, since the group overload takes employees only. The
      // total is passed as 0 because that path does not use it.
      if (const auto* emp = std::get_if<std::shared_ptr<Emp>>(&m)) emps.push_back(*emp);
    }
    createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(kind, convId, title,
                                                                                       createTime, emps, 0);
    return;
  }
  auto mass = MassDAO::getDatabase();
  const std::string me = ownUserId();
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& m : members) {
    if (const auto* emp = std::get_if<std::shared_ptr<Emp>>(&m)) {
      // The variant may hold a null pointer, so it is tested before the id is read. Employees are
      // stored with member_type "1", departments with "0".
      if (*emp && std::to_string((*emp)->emp_id()) != me) {
        rows.push_back({{"conv_id", convId}, {"member_type", "1"}, {"member_id", std::to_string((*emp)->emp_id())}});
      }
    } else if (const auto* dept = std::get_if<std::shared_ptr<Dept>>(&m); dept && *dept) {
      rows.push_back({{"conv_id", convId}, {"member_type", "0"}, {"member_id", std::to_string((*dept)->dept_id)}});
    }
  }
  mass->addConvMember(rows);
  // emp_count is the caller's total and not the number of rows above: a department takes one row,
  // and the user is skipped.
  mass->addConversation({{"conv_id", convId},
                         {"conv_title", title},
                         {"create_emp_id", me},
                         {"create_time", createTime},
                         {"last_msg_id", "-1"},
                         {"emp_count", std::to_string(massTotalEmpCount)}});
  std::string tips = StringUtil::getLocalizableString("mass_msg_tips");
  if (auto at = tips.find("%d"); at != std::string::npos) tips.replace(at, 2, std::to_string(massTotalEmpCount));
  mass->addConvRecord({{"conv_id", convId},
                       {"emp_id", me},
                       {"msg_type", "8"},
                       {"msg_body", tips},
                       {"msg_time", conn::getConn()->getSCurrentTime()},
                       {"read_flag", "0"},
                       {"msg_flag", "0"},
                       {"send_flag", "1"},
                       {"file_name", ""},
                       {"file_size", "0"},
                       {"origin_msg_id", ""}});
}

void talkSessionUtil2::createSingleConversationAndTitle(const std::string& convId, const std::string& title) {
  auto db = OrvixDAO::getDatabase();
  // An existing chat returns early, so its stored title and creation time stay as they are and the
  // peer's data is not requested again.
  if (db->searchConversationBy(convId)) {
    LogUtil::debug("单聊已经存在");
    return;
  }
  db->addConversation(nlohmann::json::array({{{"conv_id", convId},
                                              {"conv_type", "0"},
                                              {"conv_title", title},
                                              {"recv_flag", "0"},
                                              {"create_emp_id", ownUserId()},
                                              {"create_time", conn::getConn()->getSCurrentTime()}}}));
  db->getUserInfoAndDownloadLogo(convId);
  LogUtil::debug("单聊不存在，现在已经创建");
}

std::string talkSessionUtil2::getTitleStrByConvRecord(const ConvRecord& record) {
  std::string text;
  switch (record.msg_type.get()) {
    case 1:
      return StringUtil::getLocalizableString("msg_type_pic");
    case 4:
    case 7:
      text = record.file_name.get();
      break;
    default:
      // Emoticons are replaced before the cut, so the 15 units count the placeholder text and not
      // the raw tokens.
      text = MessageView::getMessageView().replaceFaceStrWithText(record.msg_body.get());
      break;
  }
  return cutToUnits(text, kTitleUnits);
}

int32_t talkSessionUtil2::Entry::msgId() const { return record ? record->msgId.get() : 0; }

// The first entry for an id wins: a second add is ignored and its cancel is dropped without being
// run. Null records are refused, which lets the removal and clearing code dereference the record
// unchecked.
void talkSessionUtil2::addRecordToDownloadList(const std::shared_ptr<ConvRecord>& record, std::function<void()> cancel) {
  if (record && !isRecordInDownloadList(*record)) downloadRecordList_.push_back({record, std::move(cancel)});
}

void talkSessionUtil2::addRecordToUploadList(const std::shared_ptr<ConvRecord>& record, std::function<void()> cancel) {
  if (record && !isRecordInUploadList(*record)) upLoadRecordList_.push_back({record, std::move(cancel)});
}

bool talkSessionUtil2::isRecordInDownloadList(const ConvRecord& record) const {
  return findLast(downloadRecordList_, record.msgId.get()) != downloadRecordList_.rend();
}

bool talkSessionUtil2::isRecordInUploadList(const ConvRecord& record) const {
  return findLast(upLoadRecordList_, record.msgId.get()) != upLoadRecordList_.rend();
}

std::shared_ptr<ConvRecord> talkSessionUtil2::downloadingRecord(int32_t msgId) const {
  auto it = findLast(downloadRecordList_, msgId);
  return it == downloadRecordList_.rend() ? nullptr : it->record;
}

std::shared_ptr<ConvRecord> talkSessionUtil2::uploadingRecord(int32_t msgId) const {
  auto it = findLast(upLoadRecordList_, msgId);
  return it == upLoadRecordList_.rend() ? nullptr : it->record;
}

// Only a picture without its big image (type 1) or a file not yet present (type 4) takes over
// download state. Once the content is there, the record keeps its loaded values even if an entry
// is still listed.
void talkSessionUtil2::setDownloadPropertyOfRecord(ConvRecord& record) const {
  const int32_t type = record.msg_type.get();
  const bool missing = (type == 1 && !record.isBigPicExist.get()) || (type == 4 && !record.isFileExists.get());
  if (!missing) return;
  auto it = findLast(downloadRecordList_, record.msgId.get());
  if (it == downloadRecordList_.rend()) return;
  record.isDownLoading = it->record->isDownLoading.get();
  record.downloadRequest = it->record->downloadRequest.get();
  LogUtil::debug("-[talkSessionUtil2 setDownloadPropertyOfRecord:] " + std::to_string(record.msgId.get()));
}

void talkSessionUtil2::setUploadPropertyOfRecord(ConvRecord& record) const {
  if (record.msg_type.get() != 4) return;
  auto it = findLast(upLoadRecordList_, record.msgId.get());
  if (it == upLoadRecordList_.rend()) return;
  // The listed record's send_flag replaces the loaded one, so the reloaded message shows the state
  // the running upload has reached. Types other than 4 return before this.
  record.send_flag = it->record->send_flag.get();
  record.uploadRequest = it->record->uploadRequest.get();
}

void talkSessionUtil2::removeEntry(std::vector<Entry>& list, int32_t msgId, bool download) {
  auto it = findLast(list, msgId);
  if (it == list.rend()) return;
  // Moved out because erase destroys the element; the local copy keeps the record and the callback
  // alive until the end.
  Entry entry = std::move(*it);
  // A reverse iterator's base() points one element past the one it refers to, hence the step. In a
  // list 5, 6, 7 with the match on 6, it.base() is 7 while std::next(it).base() is 6.
  list.erase(std::next(it).base());
  // The request is cleared before the cancel below runs, so a callback cannot fetch it from the
  // record and must hold what it needs itself.
  if (download) {
    entry.record->downloadRequest = store::RequestRef{};
  } else {
    entry.record->uploadRequest = store::RequestRef{};
  }
  // Out of the list first: the cancel may look the id up again.
  if (entry.cancel) entry.cancel();
}

void talkSessionUtil2::removeRecordFromDownloadList(int32_t msgId) { removeEntry(downloadRecordList_, msgId, true); }

void talkSessionUtil2::removeRecordFromUploadList(int32_t msgId) { removeEntry(upLoadRecordList_, msgId, false); }

void talkSessionUtil2::clearTransferLists() {
  for (auto* list : {&downloadRecordList_, &upLoadRecordList_}) {
    for (auto& e : *list) {
      // Records may be held elsewhere after the lists are emptied, so their request references are
      // reset first. Both are reset whichever list the record is in, and the callbacks are
      // discarded unrun.
      e.record->downloadRequest = store::RequestRef{};
      e.record->uploadRequest = store::RequestRef{};
    }
    list->clear();
  }
}

}  // namespace conv
