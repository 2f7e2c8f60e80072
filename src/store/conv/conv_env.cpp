/*
 * Holds the two process-wide handles through which the conversation store reaches its neighbours,
 * each in a function-local static that starts as a default object. Getters and setters share one
 * mutex and the getters return shared_ptr copies, so a caller's object outlives a replacement made
 * meanwhile.
 */
#include "store/conv/conv_env.h"

#include <atomic>
#include <mutex>

#include "store/store_env.h"

namespace store {
namespace {

std::mutex& slotMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<ConvConn>& connSlot() {
  static std::shared_ptr<ConvConn> c = std::make_shared<ConvConn>();
  return c;
}

std::shared_ptr<ConvNeighbours>& neighboursSlot() {
  static std::shared_ptr<ConvNeighbours> n = std::make_shared<ConvNeighbours>();
  return n;
}

}  // namespace

std::string ConvConn::userId() const { return session().currentUserId(); }

int32_t ConvConn::getCurrentTime() const { return session().currentServerTime(); }

int64_t ConvConn::getNewMsgId() {
  static std::atomic<int64_t> next{1};
  return next++;
}

std::shared_ptr<ConvConn> convConn() {
  std::lock_guard<std::mutex> lock(slotMutex());
  return connSlot();
}

// Null puts a fresh default object back, so convConn() never returns null and callers can
// dereference it unchecked.
void setConvConn(std::shared_ptr<ConvConn> conn) {
  std::lock_guard<std::mutex> lock(slotMutex());
  connSlot() = conn ? std::move(conn) : std::make_shared<ConvConn>();
}

std::shared_ptr<ConvNeighbours> convNeighbours() {
  std::lock_guard<std::mutex> lock(slotMutex());
  return neighboursSlot();
}

void setConvNeighbours(std::shared_ptr<ConvNeighbours> neighbours) {
  std::lock_guard<std::mutex> lock(slotMutex());
  neighboursSlot() = neighbours ? std::move(neighbours) : std::make_shared<ConvNeighbours>();
}

}  // namespace store
