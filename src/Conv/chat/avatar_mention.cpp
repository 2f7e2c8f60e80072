/*
 * Turns a long press on an avatar into a mention in two steps: senderOfAvatarPress finds the
 * sender's id from the press, and textWithMentionOf looks up the name and adds it to the text.
 * Neither keeps any state.
 */
#include "Conv/chat/avatar_mention.h"

#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/records/emp.h"
#include "util/LogUtil.h"

namespace conv {

std::optional<std::string> textWithMentionOf(const std::string& text, int32_t senderId) {
  const std::string sender = std::to_string(senderId);
  auto c = conn::getConn();
  if (c && sender == c->userId.get()) return std::nullopt;  // no mention of oneself
  auto db = OrvixDAO::getDatabase();
  auto emp = db ? db->getEmployeeById(sender) : nullptr;
  if (!emp) return std::nullopt;
  const std::string mention = "@" + emp->emp_name();
  // A text that already holds the mention comes back unchanged, so repeated calls add it once:
  // "hi" becomes "hi@Ann ", then stays.
  if (text.find(mention) != std::string::npos) return text;
  return text + mention + " ";
}

std::optional<int32_t> senderOfAvatarPress(int talkType, platform::ui::GestureState state, int index,
                                           const std::vector<std::shared_ptr<ConvRecord>>& records) {
  using platform::ui::GestureState;
  if (talkType != 1) return std::nullopt;
  if (state == GestureState::Ended) {
    LogUtil::debug("Long press Ended");
    return std::nullopt;
  }
  // Changed counts as well as Began, so one press can answer the same sender several times.
  if (state != GestureState::Began && state != GestureState::Changed) return std::nullopt;
  LogUtil::debug("Long press detected.");
  if (index < 0 || index >= static_cast<int>(records.size())) return std::nullopt;  // the loading row
  return records[static_cast<size_t>(index)]->emp_id.get();
}

}  // namespace conv
