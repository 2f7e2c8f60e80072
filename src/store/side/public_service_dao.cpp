// Public-service accounts, messages, articles and read state.
#include "store/side/public_service_dao.h"

#include "store/conv/conv_like.h"
#include "store/records/record_fields.h"
#include "store/side/side_services.h"
#include "store/store_log.h"
#include "util/StringUtil.h"
#include "util/safe_path.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::storeLog;

// The static is initialized once, even under concurrent first calls, and the object is registered
// as a connection borrower before it is handed out.
std::shared_ptr<PublicServiceDAO> PublicServiceDAO::getDatabase() {
  static std::shared_ptr<PublicServiceDAO> shared = [] {
    auto dao = std::make_shared<PublicServiceDAO>();
    Orvix::registerConnectionBorrower("PublicServiceDAO", dao);
    return dao;
  }();
  return shared;
}

// Stores the list in one transaction, so it takes effect together at the commit. Null entries are
// skipped, and an account that cannot be written is logged by addOneService without ending the
// loop. The result therefore tells whether the transaction began and committed, not whether each
// account was stored.
bool PublicServiceDAO::savePublicService(const std::vector<std::shared_ptr<ServiceModel>>& services) {
  TransactionScope transaction(*this);
  if (!transaction.begun()) return false;
  for (const auto& s : services) {
    if (s) addOneService(*s);
  }
  return commitTransaction();
}

bool PublicServiceDAO::addOneService(const ServiceModel& s) {
  if (!run({"insert or replace into public_service(service_id, service_code, service_name, service_pinyin, "
            "service_url, service_icon, service_desc, follow_flag, rcv_msg_flag, service_type, service_status) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {s.serviceId, s.serviceCode, s.serviceName, s.servicePinyin, s.serviceUrl, s.serviceIcon, s.serviceDesc,
             s.followFlag, s.rcvMsgFlag, s.serviceType, s.serviceStatus}})) {
    storeLog("-[PublicServiceDAO addOneService:],exe state is error");
    return false;
  }
  // Accounts of type 1 have a conversation of their own, made as soon as the account is known.
  // Accounts of type 0 share one entry, which entryConversationFor creates with their first
  // message.
  if (s.serviceType == 1) createConversation(s);
  return true;
}

// May be called repeatedly for the same account, on saving it and on each of its messages, because
// an existing row ends it. The conversation id is the service id as decimal text, and conv_type 2
// marks a single account's conversation.
void PublicServiceDAO::createConversation(const ServiceModel& s) {
  auto ops = convOps();
  const std::string id = std::to_string(s.serviceId);
  if (ops->searchConversationBy(id)) return;
  ops->addConversation(
      json::array({{{"conv_id", id}, {"conv_type", "2"}, {"conv_title", s.serviceName}, {"recv_flag", "0"}}}));
}

// Matches the text anywhere in the name. containsPattern and the escape clause belong together, so
// that wildcard characters in the text are taken literally. Among several matches the lowest
// service id wins, and -1 means no match.
int32_t PublicServiceDAO::getServiceIdByName(const std::string& text) {
  return queryInt({std::string("select service_id from public_service where service_name like ?") + store::kLikeEscape +
                       " order by service_id asc limit 1",
                   {store::containsPattern(text)}},
                  -1);
}

// Never returns null: an unknown account comes back as a model whose serviceId is -1, and callers
// must test that value.
std::shared_ptr<ServiceModel> PublicServiceDAO::getServiceByServiceId(int32_t service_id) {
  auto model = std::make_shared<ServiceModel>();
  json rows = querySql({"select * from public_service where service_id = ?", {service_id}});
  if (rows.size() == 1) {
    saveResultToServiceModel(rows[0], *model);
  } else {
    model->serviceId = -1;
  }
  return model;
}

// Counts accounts of every status, while getAllService also asks for service_status 0, so this
// number can be larger than that list.
int32_t PublicServiceDAO::getServiceCount() {
  return queryInt("select count(*) from public_service where service_type = 0");
}

std::vector<std::shared_ptr<ServiceModel>> PublicServiceDAO::getAllService() {
  json rows = querySql("select * from public_service where service_type = 0 and service_status = 0 "
                       "order by service_id asc");
  std::vector<std::shared_ptr<ServiceModel>> list;
  for (const json& row : rows) {
    auto model = std::make_shared<ServiceModel>();
    saveResultToServiceModel(row, *model);
    list.push_back(model);
  }
  return list;
}

void PublicServiceDAO::saveLastInputMsgOfServiceAndLastInputMsg(int32_t service_id, const std::string& text) {
  run({"update public_service set last_input_msg = ? where service_id = ?", {text, service_id}});
}

// Picks the conversation that shows a message, creating it when needed. Type 1 uses the account's
// own conversation; type 0 uses the one shared row of conv_type 3, whose id is that of the account
// that first needed it. If service 12 came first, a later message of service 15 also gets "12".
// Other types have no conversation.
std::optional<std::string> PublicServiceDAO::entryConversationFor(const ServiceMessage& message) {
  auto account = getServiceByServiceId(message.serviceId);
  const std::string own_id = std::to_string(message.serviceId);
  if (account->serviceType == 1) {
    createConversation(*account);
    return own_id;
  }
  if (account->serviceType != 0) return std::nullopt;
  json rows = querySql("select conv_id from conversation where conv_type = 3 limit 1");
  if (!rows.empty()) return rowText(rows[0], "conv_id");
  convOps()->addConversation(json::array({{{"conv_id", own_id},
                                           {"conv_type", "3"},
                                           {"conv_title", store::sideServices()->localizedString("public_service")},
                                           {"recv_flag", "0"}}}));
  return own_id;
}

// Writes the message, its articles and the conversation's summary in one transaction, and gives
// the caller's objects their ids after the commit. On false those ids are as the caller left them.
bool PublicServiceDAO::saveServiceMessage(ServiceMessage& m) {
  // A message with msgFlag 1 for an unknown account is not stored; a sync of the accounts is
  // requested instead. This check comes before the transaction, so there is nothing to roll back.
  if (m.msgFlag == 1 && getServiceByServiceId(m.serviceId)->serviceId == -1) {
    store::sideServices()->syncPublicService();
    return false;
  }
  TransactionScope transaction(*this);
  if (!transaction.begun()) return false;
  int64_t id = insertWithNextId("public_service_message", "msg_id",
                                {"service_id", "msg_time", "msg_body", "msg_url", "msg_link", "msg_type", "msg_flag",
                                 "read_flag", "send_flag", "file_size", "red_dot_flag"},
                                {m.serviceId, m.msgTime, m.msgBody, m.msgUrl, m.msgLink, m.msgType, m.msgFlag,
                                 m.readFlag, m.sendFlag, m.fileSize, m.redDotFlag});
  // New ids are collected here and not written to the articles at once, because a later failure
  // rolls the rows back and the objects would then name rows that do not exist.
  std::vector<int64_t> detail_ids;
  bool ok = id > 0;
  // Stops at the first article that fails. Null articles are skipped without an entry in
  // detail_ids, so that list can be shorter than m.detail.
  for (size_t i = 0; ok && i < m.detail.size(); ++i) {
    const auto& d = m.detail[i];
    if (!d) continue;
    int64_t detail_id = insertWithNextId("public_service_message_detail", "msg_id",
                                         {"service_msg_id", "msg_body", "msg_url", "msg_link"},
                                         {id, d->msgBody, d->msgUrl, d->msgLink});
    ok = detail_id > 0;
    detail_ids.push_back(detail_id);
  }
  // A message with missing articles is not kept: one failed insert undoes the message row and the
  // articles before it.
  if (!ok) {
    storeLog("-[PublicServiceDAO saveServiceMessage:],exe state is error; the message was not stored");
    rollbackTransaction();
    return false;
  }
  // The summary shows the first article's text when there is one, and the message body otherwise.
  // Failing to update it is logged but does not undo the stored message.
  if (auto conv = entryConversationFor(m)) {
    std::string body = m.msgBody;
    if (!m.detail.empty() && m.detail[0]) body = m.detail[0]->msgBody;
    // The conv_type condition keeps the update away from another kind of conversation that has the
    // same id.
    if (!run({"update conversation set last_msg_id = ?, last_msg_body = ?, last_msg_time = ?, last_msg_type = 0, "
              "display_flag = 0 where conv_id = ? and conv_type in (2, 3)",
              {id, body, std::to_string(m.msgTime), *conv}})) {
      storeLog("-[PublicServiceDAO saveServiceMessage:],exe state is error (conversation)");
    }
  }
  if (!commitTransaction()) return false;
  m.msgId = static_cast<int32_t>(id);
  // Walks the articles with the same null check as the insert loop, so ids and objects line up.
  // With the articles a, null, b and the ids 40 and 41, a gets 40 and b gets 41.
  size_t next = 0;
  for (const auto& d : m.detail) {
    if (!d) continue;
    d->msgId = static_cast<int32_t>(detail_ids[next++]);
    d->serviceMsgId = m.msgId;
  }
  return true;
}

// Stores a single article for a message that is already stored: serviceMsgId must be set by the
// caller, and msgId is filled in on success.
bool PublicServiceDAO::saveDetailMessage(ServiceMessageDetail& d) {
  int64_t id = insertWithNextId("public_service_message_detail", "msg_id",
                                {"service_msg_id", "msg_body", "msg_url", "msg_link"},
                                {d.serviceMsgId, d.msgBody, d.msgUrl, d.msgLink});
  if (id <= 0) {
    storeLog("-[PublicServiceDAO saveDetailMessage:],exe state is error");
    return false;
  }
  d.msgId = static_cast<int32_t>(id);
  return true;
}

int32_t PublicServiceDAO::getMaxMsgId() { return queryInt("select max(msg_id) from public_service_message"); }

int32_t PublicServiceDAO::getMaxMsgIdOfDetail() {
  return queryInt("select max(msg_id) from public_service_message_detail");
}

// Pages run from the oldest message on: limit 20 with offset 40 gives the 41st to the 60th. An
// item is a ConvRecord for msg_type 0 and a ServiceMessage for the rest, so callers must handle
// both. Each message of type 1 costs one more query for its articles.
std::vector<PublicServiceDAO::PageItem> PublicServiceDAO::getServiceMessageByServiceIdAndLimitAndOffset(
    int32_t service_id, int32_t limit, int32_t offset) {
  json rows = querySql({"select * from public_service_message where service_id = ? order by msg_time asc "
                        "limit ? offset ?",
                        {service_id, limit, offset}});
  std::vector<PageItem> page;
  for (const json& row : rows) {
    if (rowInt(row, "msg_type") == 0) {
      auto record = std::make_shared<ConvRecord>();
      saveResultToConvRecord(row, *record);
      page.emplace_back(record);
      continue;
    }
    auto message = std::make_shared<ServiceMessage>();
    saveResultToServiceMessage(row, *message);
    if (message->msgType == 1) message->detail = getDetailMsgByMessage(*message);
    page.emplace_back(message);
  }
  return page;
}

// An unknown id gives a default-constructed message and not null; unlike getLastPSMsg, it sets no
// -1 as a sign.
std::shared_ptr<ServiceMessage> PublicServiceDAO::getMessageByServiceMsgId(int32_t msg_id) {
  auto message = std::make_shared<ServiceMessage>();
  json rows = querySql({"select * from public_service_message where msg_id = ?", {msg_id}});
  if (rows.empty()) return message;
  saveResultToServiceMessage(rows[0], *message);
  if (message->msgType == 1) message->detail = getDetailMsgByMessage(*message);
  return message;
}

std::vector<std::shared_ptr<ServiceMessageDetail>> PublicServiceDAO::getDetailMsgByMessage(const ServiceMessage& m) {
  json rows = querySql({"select * from public_service_message_detail where service_msg_id = ? order by msg_id asc",
                        {m.msgId}});
  std::vector<std::shared_ptr<ServiceMessageDetail>> list;
  for (const json& row : rows) {
    auto d = std::make_shared<ServiceMessageDetail>();
    saveResultToServiceMessageDetail(row, *d);
    // The position is taken before the push, so rows count from 0 in msg_id order.
    d->row = static_cast<int32_t>(list.size());
    // Both ids come from the parent message because saveResultToServiceMessageDetail does not set
    // them, and getDtlImgPath builds the image path from them.
    d->serviceMsgId = m.msgId;
    d->serviceId = m.serviceId;
    list.push_back(d);
  }
  return list;
}

// A service_id of -1 looks across all accounts. With no message stored, the result has msgId -1,
// which getAllPSMsgList uses to leave accounts out. For type 1 just the first article is loaded,
// without its serviceId and serviceMsgId, which is enough for a preview but not for getDtlImgPath.
std::shared_ptr<ServiceMessage> PublicServiceDAO::getLastPSMsg(int32_t service_id) {
  auto message = std::make_shared<ServiceMessage>();
  message->msgId = -1;
  json rows = service_id == -1
                  ? querySql("select * from public_service_message order by msg_time desc limit 1")
                  : querySql({"select * from public_service_message where service_id = ? order by msg_time desc "
                              "limit 1",
                              {service_id}});
  if (rows.empty()) return message;
  saveResultToServiceMessage(rows[0], *message);
  if (message->msgType == 1) {
    json first = querySql({"select * from public_service_message_detail where service_msg_id = ? "
                           "order by msg_id asc limit 1",
                           {message->msgId}});
    if (!first.empty()) {
      auto d = std::make_shared<ServiceMessageDetail>();
      saveResultToServiceMessageDetail(first[0], *d);
      message->detail = {d};
    }
  }
  return message;
}

// Builds list entries in memory, without reading or writing the conversation table. The order is
// that of getAllService, by service id and not by latest message, and accounts without messages
// are left out.
std::vector<std::shared_ptr<Conversation>> PublicServiceDAO::getAllPSMsgList() {
  std::vector<std::shared_ptr<Conversation>> list;
  for (const auto& account : getAllService()) {
    auto last = getLastPSMsg(account->serviceId);
    if (last->msgId < 0) continue;
    auto conv = std::make_shared<Conversation>();
    conv->serviceModel = account;
    conv->conv_id = std::to_string(account->serviceId);
    conv->unread = getUnreadMsgCountOfPS(account->serviceId);
    conv->conv_title = account->serviceName;
    auto record = std::make_shared<ConvRecord>();
    // The same choice as in saveServiceMessage: the first article's text stands for a message of
    // type 1. The check for an empty list covers a message whose articles are missing.
    record->msg_body = (last->msgType == 1 && !last->detail.empty()) ? last->detail[0]->msgBody : last->msgBody;
    record->msg_time = std::to_string(last->msgTime);
    record->msg_flag = last->msgFlag;
    // A message with msgFlag 0 is shown under the user's own name; for other values the name is
    // left unset here.
    if (last->msgFlag == 0) record->setEmp_name(store::sideServices()->userName());
    conv->last_record = record;
    list.push_back(conv);
  }
  return list;
}

int32_t PublicServiceDAO::getServiceMsgCountByServiceId(int32_t service_id) {
  return queryInt({"select count(*) from public_service_message where service_id = ?", {service_id}});
}

// The subquery limits this to accounts of type 0, so messages of type 1 accounts, which have their
// own conversations, do not count.
bool PublicServiceDAO::hasPSMsg() {
  return queryInt("select count(*) from public_service_message where service_id in "
                  "(select service_id from public_service where service_type = 0)") > 0;
}

// The article must carry serviceId, serviceMsgId and msgId. For service 12, message 7 and article
// 3 the parts are "ps_12" and "7_3.png" below the user's files folder.
std::filesystem::path PublicServiceDAO::getDtlImgPath(const ServiceMessageDetail& d) {
  return userFilesFolder() / util::safeFileComponent("ps_" + std::to_string(d.serviceId)) /
         util::safeFileComponent(std::to_string(d.serviceMsgId) + "_" + std::to_string(d.msgId) + ".png");
}

// The article rows are deleted by message id, but the image files are found through m.detail, so
// the message must be passed with its articles loaded for their images to go too.
void PublicServiceDAO::deleteServiceMessage(const ServiceMessage& m) {
  run({"delete from public_service_message where msg_id = ?", {m.msgId}});
  if (m.msgType != 1) return;
  run({"delete from public_service_message_detail where service_msg_id = ?", {m.msgId}});
  for (const auto& d : m.detail) {
    if (d) StringUtil::deleteFile(getDtlImgPath(*d).string());
  }
}

// Expects a full row, since it reads every field by column name. service_status is not copied, so
// the model does not tell whether the account is active.
void PublicServiceDAO::saveResultToServiceModel(const json& row, ServiceModel& s) {
  s.serviceId = rowInt(row, "service_id");
  s.followFlag = rowInt(row, "follow_flag");
  s.rcvMsgFlag = rowInt(row, "rcv_msg_flag");
  s.serviceType = rowInt(row, "service_type");
  s.serviceCode = rowText(row, "service_code");
  s.serviceName = rowText(row, "service_name");
  s.servicePinyin = rowText(row, "service_pinyin");
  s.serviceDesc = rowText(row, "service_desc");
  s.serviceIcon = rowText(row, "service_icon");
  s.serviceUrl = rowText(row, "service_url");
  s.lastInputMsg = rowText(row, "last_input_msg");
}

void PublicServiceDAO::saveResultToServiceMessage(const json& row, ServiceMessage& m) {
  m.msgId = rowInt(row, "msg_id");
  m.serviceId = rowInt(row, "service_id");
  m.msgTime = rowInt(row, "msg_time");
  m.msgFlag = rowInt(row, "msg_flag");
  m.msgType = rowInt(row, "msg_type");
  m.readFlag = rowInt(row, "read_flag");
  m.msgBody = rowText(row, "msg_body");
  m.msgUrl = rowText(row, "msg_url");
  m.msgLink = rowText(row, "msg_link");
  // The display texts are derived from msgTime and must be set after it; code that changes msgTime
  // later has to refresh them.
  m.msgTimeDisplay = StringUtil::getDisplayTime_day(std::to_string(m.msgTime));
  m.singlePsMsgDate = StringUtil::getSinglePsMsgDate(m.msgTime);
}

void PublicServiceDAO::saveResultToServiceMessageDetail(const json& row, ServiceMessageDetail& d) {
  d.msgId = rowInt(row, "msg_id");
  d.msgBody = rowText(row, "msg_body");
  d.msgLink = rowText(row, "msg_link");
  d.msgUrl = rowText(row, "msg_url");
}

// Lets a plain text message be shown as a chat record: the service id stands in as the
// conversation id, and recordType 1 is set on records built this way. The display time is computed
// from msg_time, so that is set first.
void PublicServiceDAO::saveResultToConvRecord(const json& row, ConvRecord& r) {
  r.msgId = rowInt(row, "msg_id");
  r.msg_body = rowText(row, "msg_body");
  r.msg_flag = rowInt(row, "msg_flag");
  r.conv_id = std::to_string(rowInt(row, "service_id"));
  r.msg_type = 0;
  r.msg_time = std::to_string(rowInt(row, "msg_time"));
  r.msgTimeDisplay = StringUtil::getDisplayTime_day(r.msg_time.get());
  r.recordType = 1;
}

// The same mapping as saveResultToConvRecord, from a loaded message instead of a row; a change to
// one belongs in the other as well.
void PublicServiceDAO::convertServiceMessageToConvRecord(const ServiceMessage& m, ConvRecord& r) {
  r.msgId = m.msgId;
  r.msg_body = m.msgBody;
  r.msg_flag = m.msgFlag;
  r.conv_id = std::to_string(m.serviceId);
  r.msg_type = 0;
  r.msg_time = std::to_string(m.msgTime);
  r.msgTimeDisplay = StringUtil::getDisplayTime_day(r.msg_time.get());
  r.recordType = 1;
}

// read_flag 1 means unread. The argument is a service id or one of two special values: -1 counts
// every account, and -2 just those of type 0, which share one conversation.
int32_t PublicServiceDAO::getUnreadMsgCountOfPS(int32_t which) {
  if (which == -1) return queryInt("select count(*) from public_service_message where read_flag = 1");
  if (which == -2) {
    return queryInt("select count(*) from public_service_message where read_flag = 1 and service_id in "
                    "(select service_id from public_service where service_type = 0)");
  }
  return queryInt({"select count(*) from public_service_message where read_flag = 1 and service_id = ?", {which}});
}

void PublicServiceDAO::updateReadFlagOfPSMsg(int32_t service_id) {
  run({"update public_service_message set read_flag = 0 where service_id = ?", {service_id}});
}

void PublicServiceDAO::updateReadFlagByServiceMsgId(int32_t msg_id) {
  run({"update public_service_message set read_flag = 0 where msg_id = ?", {msg_id}});
}

void PublicServiceDAO::setAllPSMsgToRead() {
  // The count spares a write when nothing is unread. It uses -1 because the update below also
  // covers every account.
  if (getUnreadMsgCountOfPS(-1) < 1) return;
  run("update public_service_message set read_flag = 0 where read_flag = 1");
}
