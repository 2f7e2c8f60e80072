// Public-service messages pushed by the server (command 98): a
// zero-terminated JSON text naming the account and the message,
//   {"service": {"service_id", "service_code", "service_name",
//                "service_url", "service_icon", "service_desc",
//                "service_type" (0 under the public-service entry,
//                1 own conversation)},
//    "message": {"msg_time", "msg_type" (0 text, 1 articles), "msg_body",
//                "msg_url", "msg_link",
//                "articles": [{"msg_body", "msg_url", "msg_link"}]}}
// The account is stored (or updated) and the message stored as a received,
// unread one; the conversation list hears of it as a new entry.
#pragma once

#include <string>

namespace session {

// Stores the account and message of one pushed text; false, with a log line
// naming the reason, for a text that is no such object (nothing is stored).
bool savePublicServicePush(const std::string& text);

}  // namespace session
