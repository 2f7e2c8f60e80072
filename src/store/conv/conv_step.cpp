// The prepared-statement pattern of the conversation store, and the change
// notification it posts once the statement is finished.
#include <memory>

#include "store/conv/conv_dao.h"
#include "store/conv/statement_step.h"
#include "store/records/session_records.h"
#include "store/transaction_gate.h"
#include "util/NotificationUtil.h"


ConvDAO::StepResult ConvDAO::step(const char* operation, const SqlStatement& sql) {
  return store::stepStatement(_handle, add_mutex, operation, sql);
}

void ConvDAO::sendNewConvNotificationAndCmdType(const nlohmann::json& info, int32_t kind) {
  auto notification = std::make_shared<OrvixNotification>();
  notification->cmdId = kind;
  notification->info = info;
  // Delivered on the main thread, which is waited for: never while this
  // thread keeps the connection's other writers (the main thread too) out.
  store::afterWriteTurn([notification] {
    NotificationUtil::getUtil().sendNotificationWithNameAndObjectAndUserInfo(
        "NEW_CONVERSATION_NOTIFICATION", std::any(notification), nullptr);
  });
}
