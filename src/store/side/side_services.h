// What the side stores ask of the layers around them: the session layer
// (synchronisation requests, the user's name, message ids, group notices,
// single chats) and the directory store whose in-memory tables they mark.
// The session layer installs its own SideServices; until then the defaults
// below answer (the directory is the one set with setSideDirectory).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class OrgDAO;

namespace store {
class ConvOps;
}

namespace store {

class SideServices {
 public:
  virtual ~SideServices() = default;
  // Asks the server for the public-service accounts / the app list.
  virtual void syncPublicService() {}
  virtual void syncAppList() {}
  // The signed-in user's display name.
  virtual std::string userName() const { return {}; }
  // A new 64-bit message id of the signed-in user at the server time.
  virtual int64_t newMsgId() const;
  // A text of the application's localisation tables; empty without one.
  virtual std::string localizedString(const std::string& key) const;
  // Ancestor ids of a department as comma-separated text, nullopt when
  // it has none: the in-memory department's, else the stored tree's.
  virtual std::optional<std::string> deptParentStr(int32_t dept_id) const;
  // Stores a group notice of the user in the conversation and announces it
  // (by default through the store's conversation operations, unannounced).
  virtual void saveGroupNotifyMsg(ConvOps& ops, const std::string& conv_id, const std::string& msg,
                                  const std::string& time);
  // Adds the single chat with that peer when it does not exist.
  virtual void createSingleConversation(ConvOps& ops, const std::string& conv_id, const std::string& title);
};

SideServices& sideServices();
void setSideServices(std::shared_ptr<SideServices> services);

// The directory store (the main database object) the side stores use for
// the in-memory directory and the user's departments; null until set.
std::shared_ptr<OrgDAO> sideDirectory();
void setSideDirectory(std::shared_ptr<OrgDAO> directory);

}  // namespace store
