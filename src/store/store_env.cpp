/*
 * Holds the session context the stores consult and builds the paths of the IM files. One mutex
 * guards both reading and replacing the context, and a default object answers until another is
 * installed.
 */
#include "store/store_env.h"

#include <mutex>

#include "platform/clock.h"
#include "platform/paths.h"

namespace store {
namespace {

std::mutex& contextMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<SessionContext>& context() {
  static std::shared_ptr<SessionContext> c = std::make_shared<SessionContext>();
  return c;
}

}  // namespace

int32_t SessionContext::currentServerTime() const {
  return static_cast<int32_t>(platform::Clock::current().wallMillis() / 1000);
}

SessionContext& session() {
  std::lock_guard<std::mutex> lock(contextMutex());
  return *context();
}

void setSessionContext(std::shared_ptr<SessionContext> c) {
  std::lock_guard<std::mutex> lock(contextMutex());
  // A null pointer brings the defaults back, so context() never holds null and session() can
  // dereference it unchecked.
  context() = c ? std::move(c) : std::make_shared<SessionContext>();
}

std::filesystem::path documentsFolder() { return platform::Paths::documentsFolder(); }

// An empty id, as before a login, leads to the Documents folder itself.
std::filesystem::path userFolder(const std::string& user_id) { return documentsFolder() / user_id; }

std::filesystem::path imDatabasePath(const std::string& user_id) {
  return userFolder(user_id) / "orvix.sqlite";
}

std::filesystem::path userDatabasePath() { return documentsFolder() / "orvix_user.sqlite"; }

std::filesystem::path downloadedUserDatabasePath(const std::string& user_id) {
  return userFolder(user_id) / "orvix_user.sqlite";
}

}  // namespace store
