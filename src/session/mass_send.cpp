// conn: sending a mass record to its receivers, the send answers of the
// copies, and the mass-message send answer (70).
#include "session/mass_send.h"

#include <set>

#include "engine/commands/message.h"
#include "platform/checked_numbers.h"
#include "platform/run_loop.h"
#include "session/command_handlers.h"
#include "session/command_registry.h"
#include "session/conn.h"
#include "session/messages/outgoing_message.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "session/session_tunables.h"
#include "store/conv/mass_dao.h"

namespace session {
namespace {

constexpr int32_t kMassSendStateAcknowledged = 1;
constexpr int32_t kMassSendStateFailed = -1;
constexpr uint8_t kMassCopyReceiptFlag = 2;

// Writes the final state of a mass record and announces it under its local id. Callers reach it
// after the tracker has released its lock, so an observer of the notification may use the tracker
// again without a deadlock.
void settle(int32_t recordId, bool acknowledged) {
  MassDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(
      std::to_string(recordId), acknowledged ? kMassSendStateAcknowledged : kMassSendStateFailed);
  postImNotification("CONVERSATION_NOTIFICATION", acknowledged ? 13 : 14, {{"mass_msg_id", recordId}});
}

// The copy for one receiver: the record's content as a single-chat send.
std::optional<OutgoingMessage> copyFor(const ConvRecord& record, int32_t receiver, int32_t time) {
  ConvRecord copy;
  copy.conv_id = std::to_string(receiver);
  copy.conv_type = 0;
  copy.msg_type = record.msg_type.get();
  std::string body = record.msg_body.get();
  // The mass store keeps a file's key with one "_" after it; the wire
  // carries the key itself.
  if (record.msg_type.get() == 4 && !body.empty() && body.back() == '_') body.pop_back();
  copy.msg_body = body;
  copy.file_name = record.file_name.get();
  copy.file_size = record.file_size.get();
  // Each copy keeps the record's own network id. The tracker is keyed by that id, so the answers
  // for different receivers count down the same entry.
  copy.origin_msg_id = record.origin_msg_id.get();
  auto message = resendOutgoing(copy, time, false);
  // An empty result reaches the sender as content that does not fit and stops the whole mass send.
  if (!message) return std::nullopt;
  message->receiptFlag = kMassCopyReceiptFlag;
  message->extraValue = static_cast<uint64_t>(record.origin_msg_id.get());
  return message;
}

}  // namespace

MassSendTracker& MassSendTracker::shared() {
  static MassSendTracker tracker;
  return tracker;
}

// The number of copies must be the number of answers expected, since onAnswer counts down from it.
// A second begin for the same id replaces the entry and starts the count afresh.
void MassSendTracker::begin(uint64_t msgId, int32_t recordId, int32_t copies) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_[msgId] = Entry{recordId, copies, false};
}

void MassSendTracker::abandon(uint64_t msgId) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.erase(msgId);
}

// Counts one answer and reports what the caller must do, so that a record settles at most once per
// begin. With three copies answered 0, 5, 0 the outcomes are Waiting, Failed, Ignored; with 0, 0,
// 0 they are Waiting, Waiting, Acknowledged. recordId is written unless the outcome is NotMine.
MassSendTracker::Outcome MassSendTracker::onAnswer(uint64_t msgId, int32_t result, int32_t* recordId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(msgId);
  if (it == entries_.end()) return Outcome::NotMine;
  Entry& e = it->second;
  *recordId = e.recordId;
  // The state before this answer is kept to tell the first refusal, which settles the record, from
  // later answers, which must not settle it again.
  const bool wasFailed = e.failed;
  if (result != 0) e.failed = true;
  const bool failedNow = e.failed;
  const bool last = --e.remaining <= 0;
  // A failed entry stays until its last answer or the deadline, so that late answers are still
  // recognised as belonging to a mass record. The reference e must not be used after this erase.
  if (last) entries_.erase(it);
  if (wasFailed) return Outcome::Ignored;
  if (failedNow) return Outcome::Failed;
  return last ? Outcome::Acknowledged : Outcome::Waiting;
}

bool MassSendTracker::expire(uint64_t msgId, int32_t* recordId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(msgId);
  if (it == entries_.end()) return false;
  // A record that already failed was settled by onAnswer, so the deadline only removes its entry
  // and reports nothing due.
  const bool due = !it->second.failed;
  *recordId = it->second.recordId;
  entries_.erase(it);
  return due;
}

size_t MassSendTracker::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

// Turns one send answer into a state change. False means that no mass record waits for the id, so
// the answer is left to the caller; Waiting and Ignored are consumed without touching the store.
bool handleMassSendAnswer(const _SendMSGAck& ack) {
  int32_t recordId = 0;
  switch (MassSendTracker::shared().onAnswer(ack.messageId, ack.result, &recordId)) {
    case MassSendTracker::Outcome::NotMine:
      return false;
    case MassSendTracker::Outcome::Waiting:
    case MassSendTracker::Outcome::Ignored:
      return true;
    case MassSendTracker::Outcome::Acknowledged:
      logf("mass record %d: every copy acknowledged", recordId);
      settle(recordId, true);
      return true;
    case MassSendTracker::Outcome::Failed:
      logf("mass record %d: a copy was refused, result %d", recordId, ack.result);
      settle(recordId, false);
      return true;
  }
  return true;
}

void installMassMessageHandlers() {
  registerCommandHandler(70, [](conn& c, const uint8_t* body) {
    auto ack = bodyAs<engine::MassMessageAck>(body);
    // A refusal here changes nothing: an entry still in the tracker is decided by the answers of
    // its copies or by the deadline.
    if (ack.result != 0) return;
    logf("收到一呼万应消息发送应答,%lld ", static_cast<long long>(ack.messageId));
    auto local = MassDAO::getDatabase()->getMsgIdByOriginMsgId(std::to_string(static_cast<int64_t>(ack.messageId)));
    if (!local) return;
    int32_t ignored = 0;
    // With the entry gone, the pending timer finds nothing to expire and cannot turn the
    // acknowledged record into a failed one.
    MassSendTracker::shared().expire(ack.messageId, &ignored);  // answered as a whole
    c.notificationName = "CONVERSATION_NOTIFICATION";
    c.notificationObject->cmdId = 13;
    MassDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(*local, kMassSendStateAcknowledged);
    // The info carries the local record id, as in settle, and not the network id that came with
    // the answer.
    c.notificationObject->info = {{"mass_msg_id", platform::leadingInteger<int>(*local, 0)}};
    c.notifyMessage(nullptr);
  });
}

}  // namespace session

// Sends one copy per receiver and returns true once all were handed over; the final state comes
// later from the answers or the timer. Each early exit goes through fail, which marks the record
// failed at once.
bool conn::sendMassMsgAndConvRecord(const std::vector<std::shared_ptr<Emp>>& members, const ConvRecord& record) {
  const char* name = "-[conn sendMassMsg:andConvRecord:]";
  const int32_t recordId = record.msgId.get();
  auto fail = [&](const char* why) {
    session::logf("%s,mass record %d not sent: %s", name, recordId, why);
    session::settle(recordId, false);
    return false;
  };
  const int32_t me = platform::leadingInteger<int>(userId.get(), 0);
  // The set drops duplicates, and the user is left out: with own id 9, members 5, 7, 5, 9 give {5,
  // 7} and two expected answers.
  std::set<int32_t> receivers;
  for (const auto& emp : members) {
    if (emp && emp->emp_id() > 0 && emp->emp_id() != me) receivers.insert(emp->emp_id());
  }
  // The stored receivers are used only for an empty member list. A list that holds nobody but the
  // user ends in "no receivers" instead.
  if (members.empty()) {
    for (int32_t id : MassDAO::getDatabase()->getReceiverEmpIdsByConvId(record.conv_id.get())) {
      if (id != me) receivers.insert(id);
    }
  }
  if (userStatus.load() != 0) return fail("user is offline");
  if (receivers.empty()) return fail("no receivers");
  const int64_t msgId = record.origin_msg_id.get();
  // The id is the tracker's key and is cast to unsigned below, so zero and negative values are
  // turned away first.
  if (msgId <= 0) return fail("no message id");
  int32_t time = platform::leadingInteger<int>(record.msg_time.get(), 0);
  if (time <= 0) time = getCurrentTime();

  // Registered before the first copy goes: its answer may come at once.
  auto& tracker = session::MassSendTracker::shared();
  tracker.begin(static_cast<uint64_t>(msgId), recordId, static_cast<int32_t>(receivers.size()));
  size_t sent = 0;
  for (int32_t receiver : receivers) {
    auto message = session::copyFor(record, receiver, time);
    if (!message || !sendOutgoing(name, message)) {
      // Copies already sent cannot be recalled. Dropping the entry first keeps their answers from
      // settling the record a second time after fail has done so.
      tracker.abandon(static_cast<uint64_t>(msgId));
      session::logf("%s,%zu of %zu copies went out", name, sent, receivers.size());
      return fail(message ? "the engine refused a copy" : "the content does not fit");
    }
    ++sent;
  }
  session::logf("%s,mass record %d: %zu copies sent", name, recordId, sent);
  // The timer captures only the id, so it does not depend on the connection or the record still
  // existing. If the answers settled the record earlier, expire returns false and nothing happens.
  platform::RunLoop::main().performAfterDelay(std::chrono::seconds(session::kMassSendAckTimeoutSeconds), [msgId] {
    int32_t expired = 0;
    if (session::MassSendTracker::shared().expire(static_cast<uint64_t>(msgId), &expired)) {
      session::logf("mass record %d: not every copy was answered in time", expired);
      session::settle(expired, false);
    }
  });
  return true;
}
