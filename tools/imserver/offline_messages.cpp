/*
 * Keeps, per user, the messages and packets that wait for a login, all under one mutex. Queued
 * messages are copied out by deliveryFor and leave only through acknowledge or clear, so a broken
 * delivery can be repeated. Live messages held back for after the delivery come out once the queue
 * is empty, then stay in a handed-out list until they are claimed by message id. Methods that lock
 * must not call each other with the mutex held, since it is not recursive.
 */
#include "imserver/offline_messages.h"

#include <algorithm>

namespace imserver {

std::optional<OfflineFault> offlineFaultNamed(const std::string& name) {
  if (name == "none") return OfflineFault::kNone;
  if (name == "fewer than announced") return OfflineFault::kFewerThanAnnounced;
  if (name == "no end") return OfflineFault::kNoEnd;
  return std::nullopt;
}

void OfflineStore::queue(uint32_t userId, MsgNotice notice) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (notice.netId == 0) notice.netId = next_net_id_++;
  if (notice.receiverId == 0) notice.receiverId = userId;
  queued_[userId].push_back(std::move(notice));
}

void OfflineStore::queueText(uint32_t userId, uint32_t senderId, const std::string& text, uint32_t time,
                             const std::string& groupId) {
  MsgNotice n;
  n.senderId = senderId;
  n.receiverId = userId;
  n.groupId = groupId;
  n.convKind = groupId.empty() ? 0 : 1;
  n.time = time;
  n.content = textContent(text);
  {
    // The lock covers only the counter and ends before queue(), which takes it again. Sender 5
    // with counter 1 gives 0x500000001.
    std::lock_guard<std::mutex> lock(mutex_);
    // Ids in the form the clients make them: sender in bits 32..55, then a counter.
    n.msgId = (uint64_t{senderId} << 32) | next_msg_id_++;
  }
  queue(userId, std::move(n));
}

size_t OfflineStore::pending(uint32_t userId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = queued_.find(userId);
  return it == queued_.end() ? 0 : it->second.size();
}

void OfflineStore::queuePush(uint32_t userId, uint16_t command, Bytes body) {
  std::lock_guard<std::mutex> lock(mutex_);
  pushes_[userId].emplace_back(command, std::move(body));
}

// Removes the entry while taking it, so a second call returns nothing until something new is
// queued.
std::vector<std::pair<uint16_t, Bytes>> OfflineStore::takePushes(uint32_t userId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = pushes_.find(userId);
  if (it == pushes_.end()) return {};
  auto out = std::move(it->second);
  pushes_.erase(it);
  return out;
}

// The fault, the batch size and both id counters keep their values, so ids given out later don't
// repeat earlier ones.
void OfflineStore::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  queued_.clear();
  pushes_.clear();
  after_delivery_.clear();
  handed_out_.clear();
  acks_.clear();
  acknowledged_ = 0;
}

void OfflineStore::setFault(OfflineFault fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  fault_ = fault;
}

OfflineFault OfflineStore::fault() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fault_;
}

void OfflineStore::setBatchSize(size_t messages) {
  std::lock_guard<std::mutex> lock(mutex_);
  // At least 1, because deliveryFor divides by this value.
  batch_size_ = std::max<size_t>(1, messages);
}

// Works on copies, so the offline marks never reach the queued messages. With 23 messages and a
// batch size of 10, the batches hold 10, 10 and 3, numbered 1 to 23 straight through.
OfflineStore::Delivery OfflineStore::deliveryFor(uint32_t userId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  Delivery d;
  auto it = queued_.find(userId);
  if (it == queued_.end() || it->second.empty()) return d;
  const std::vector<MsgNotice>& all = it->second;
  d.count = static_cast<uint32_t>(all.size());
  size_t sent = fault_ == OfflineFault::kFewerThanAnnounced ? all.size() - 1 : all.size();
  // With three messages queued, kNoEnd sends numbers 1 to 3 with a total of 4; kFewerThanAnnounced
  // sends 1 and 2 with a total of 3. The count stays 3 in both cases.
  uint16_t total = static_cast<uint16_t>(fault_ == OfflineFault::kNoEnd ? all.size() + 1 : all.size());
  for (size_t i = 0; i < sent; ++i) {
    if (i % batch_size_ == 0) d.batches.emplace_back();
    MsgNotice n = all[i];
    n.offlineFlag = 1;
    n.offlineTotal = total;
    n.offlineSequence = static_cast<uint16_t>(i + 1);
    d.batches.back().push_back(std::move(n));
  }
  return d;
}

void OfflineStore::queueAfterDelivery(uint32_t userId, MsgNotice notice) {
  std::lock_guard<std::mutex> lock(mutex_);
  after_delivery_[userId].push_back(std::move(notice));
}

std::vector<MsgNotice> OfflineStore::takeAfterDelivery(uint32_t userId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto q = queued_.find(userId);
  // While a queued message is unacknowledged the result is empty and the held-back messages stay
  // where they are, so the caller can ask again after each acknowledgement.
  if (q != queued_.end() && !q->second.empty()) return {};
  auto it = after_delivery_.find(userId);
  if (it == after_delivery_.end()) return {};
  std::vector<MsgNotice> out = std::move(it->second);
  after_delivery_.erase(it);
  auto& handed = handed_out_[userId];
  handed.insert(handed.end(), out.begin(), out.end());
  return out;
}

std::optional<MsgNotice> OfflineStore::takeHandedOut(uint32_t userId, uint64_t msgId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = handed_out_.find(userId);
  if (it == handed_out_.end()) return std::nullopt;
  auto m = std::find_if(it->second.begin(), it->second.end(), [&](const MsgNotice& n) { return n.msgId == msgId; });
  if (m == it->second.end()) return std::nullopt;
  MsgNotice out = *m;
  it->second.erase(m);
  return out;
}

bool OfflineStore::acknowledge(uint32_t userId, uint64_t msgId, uint32_t netId) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Recorded before the lookup, so repeated and unknown acknowledgements show up in the list too.
  acks_.push_back({userId, msgId, netId});
  auto it = queued_.find(userId);
  if (it == queued_.end()) return false;
  auto& list = it->second;
  auto m = std::find_if(list.begin(), list.end(),
                        [&](const MsgNotice& n) { return n.msgId == msgId && n.netId == netId; });
  // Both ids must match. A repeated acknowledgement ends here, as its message is already gone, and
  // so doesn't raise the count that waitForAcknowledged watches.
  if (m == list.end()) return false;
  list.erase(m);
  ++acknowledged_;
  cv_.notify_all();
  return true;
}

std::vector<OfflineAck> OfflineStore::acknowledgements() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return acks_;
}

bool OfflineStore::waitForAcknowledged(size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The count covers all users since the last clear(). The wait releases the mutex, which lets
  // acknowledge() get in; the result is false if the time runs out first.
  return cv_.wait_for(lock, timeout, [&] { return acknowledged_ >= n; });
}

}  // namespace imserver
