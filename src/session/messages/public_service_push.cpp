/*
 * Checks a pushed JSON text, stores its account and message, and announces the conversation. Every
 * check of the text comes before the first store access, so a malformed push leaves no trace.
 * After that the order matters: the account must exist before its message is saved, and the
 * notification goes out only once the message is known to be stored.
 */
#include "session/messages/public_service_push.h"

#include <nlohmann/json.hpp>

#include "session/messages/push_json.h"
#include "session/session_log.h"
#include "store/conv/orvix_dao.h"
#include "store/side/public_service_dao.h"
#include "store/side/side_records.h"
#include "platform/json_text.h"

namespace session {

namespace {

using nlohmann::json;

using push_json::numberOf;
using push_json::textOf;

// Always returns false, so a caller can log the reason and leave in one statement.
bool refusePush(const char* reason) {
  logf("public service push refused: %s", reason);
  return false;
}

}  // namespace

bool savePublicServicePush(const std::string& text) {
  const json j = platform::parseJsonText(text);
  if (!j.is_object()) return refusePush("not a JSON object");
  const auto service = j.find("service");
  const auto message = j.find("message");
  if (service == j.end() || !service->is_object() || message == j.end() || !message->is_object()) {
    return refusePush("no service or message");
  }
  auto account = std::make_shared<ServiceModel>();
  // The fallback 0 sends a missing, mistyped or out-of-range id into the same refusal as a
  // non-positive one. For service_type and msg_type the fallback 0 is a valid value, so a push
  // without them is accepted as type 0.
  account->serviceId = numberOf(*service, "service_id", 0);
  account->serviceCode = textOf(*service, "service_code");
  account->serviceName = textOf(*service, "service_name");
  account->serviceUrl = textOf(*service, "service_url");
  account->serviceIcon = textOf(*service, "service_icon");
  account->serviceDesc = textOf(*service, "service_desc");
  account->serviceType = numberOf(*service, "service_type", 0);
  account->followFlag = 1;
  if (account->serviceId <= 0) return refusePush("no service id");
  if (account->serviceName.empty()) return refusePush("no service name");
  if (account->serviceType != 0 && account->serviceType != 1) return refusePush("unknown service type");

  ServiceMessage m;
  m.serviceId = account->serviceId;
  m.msgTime = numberOf(*message, "msg_time", 0);
  m.msgType = numberOf(*message, "msg_type", 0);
  m.msgBody = textOf(*message, "msg_body");
  m.msgUrl = textOf(*message, "msg_url");
  m.msgLink = textOf(*message, "msg_link");
  m.msgFlag = 1;
  m.readFlag = 1;
  if (m.msgTime <= 0) return refusePush("no message time");
  if (m.msgType != 0 && m.msgType != 1) return refusePush("unknown message type");
  if (m.msgType == 1) {
    auto articles = message->find("articles");
    if (articles == message->end() || !articles->is_array() || articles->empty()) return refusePush("no articles");
    for (const json& a : *articles) {
      // One bad article refuses the whole push; nothing has been stored yet, so there is nothing
      // to undo.
      if (!a.is_object() || textOf(a, "msg_body").empty()) return refusePush("an article without a title");
      auto d = std::make_shared<ServiceMessageDetail>();
      d->serviceId = m.serviceId;
      d->msgBody = textOf(a, "msg_body");
      d->msgUrl = textOf(a, "msg_url");
      d->msgLink = textOf(a, "msg_link");
      m.detail.push_back(d);
    }
  } else if (m.msgBody.empty()) {
    return refusePush("an empty text");
  }

  auto ps = PublicServiceDAO::getDatabase();
  auto db = OrvixDAO::getDatabase();
  if (!ps || !db) return refusePush("no store");
  // A known account keeps what the device stored of it (its draft, flags).
  if (ps->getServiceByServiceId(account->serviceId)->serviceId == -1 && !ps->savePublicService({account})) {
    // Reached only for an account the store does not know, marked by serviceId -1, whose save
    // failed. For a known account the pushed name, icon and other details are not written.
    return refusePush("the account was not stored");
  }
  // Whether the message is there is read back from the store: the save's
  // own answer also covers the conversation's update.
  const int32_t before = ps->getServiceMsgCountByServiceId(m.serviceId);
  const bool saved = ps->saveServiceMessage(m);
  // With 4 messages before, the count must now be at least 5. An account added above stays stored
  // even when the message is refused here.
  if (ps->getServiceMsgCountByServiceId(m.serviceId) <= before) return refusePush("the message was not stored");
  logf("public service %d: message stored%s", m.serviceId, saved ? "" : " (the save reported a failure)");
  // The account's own conversation, or the public-service entry, shows it.
  const int32_t type = ps->getServiceByServiceId(m.serviceId)->serviceType;
  std::string convId = std::to_string(m.serviceId);
  // The type was read from the store and not from the push, because a known account may be stored
  // with another type. Type 0 accounts share the conversation of conv_type 3; if no such row
  // exists, the account's own id is used.
  if (type == 0) {
    json rows = db->querySql({"select conv_id from conversation where conv_type = 3 limit 1", {}});
    if (!rows.empty() && rows[0].contains("conv_id") && rows[0]["conv_id"].is_string()) {
      convId = rows[0]["conv_id"].get<std::string>();
    }
  }
  db->sendNewConvNotificationAndCmdType({{"conv_id", convId}}, 1);
  return true;
}

}  // namespace session
