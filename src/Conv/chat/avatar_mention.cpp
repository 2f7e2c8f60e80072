#include "Conv/chat/avatar_mention.h"

#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/records/emp.h"

namespace conv {

std::optional<std::string> textWithMentionOf(const std::string& text, int32_t senderId) {
  const std::string sender = std::to_string(senderId);
  auto c = conn::getConn();
  if (c && sender == c->userId.get()) return std::nullopt;  // no mention of oneself
  auto db = OrvixDAO::getDatabase();
  auto emp = db ? db->getEmployeeById(sender) : nullptr;
  if (!emp) return std::nullopt;
  const std::string mention = "@" + emp->emp_name();
  if (text.find(mention) != std::string::npos) return text;
  return text + mention + " ";
}

}  // namespace conv
