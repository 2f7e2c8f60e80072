// What the side stores ask of the layers around them: the session layer
// (synchronisation requests, the user's name, message ids, group notices,
// single chats) and the directory store whose in-memory tables they mark.
// The session layer installs its own SideServices when it creates its
// connection object; until then the defaults below answer (the directory is
// the one set with setSideDirectory).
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
  // Asks the server for the public-service accounts / the app list. The
  // session layer's own are empty operations: no such request goes to the
  // server, so these defaults are the real ones.
  virtual void syncPublicService() {}
  virtual void syncAppList() {}
  // The signed-in user's display name (the session's own). Without a
  // session there is no signed-in user: empty.
  virtual std::string userName() const { return {}; }
  // A new 64-bit message id of the signed-in user at the server time.
  virtual int64_t newMsgId() const;
  // A text of the application's localisation tables; empty without one.
  virtual std::string localizedString(const std::string& key) const;
  // Ancestor ids of a department as comma-separated text, nullopt when
  // it has none: the in-memory department's, else the stored tree's.
  virtual std::optional<std::string> deptParentStr(int32_t dept_id) const;
  // Stores a group notice of the user in the conversation and announces it
  // (the session's own road posts "CONVERSATION_NOTIFICATION"; without a
  // session, through the store's conversation operations only).
  virtual void saveGroupNotifyMsg(ConvOps& ops, const std::string& conv_id, const std::string& msg,
                                  const std::string& time);
  // Adds the single chat with that peer when it does not exist.
  virtual void createSingleConversation(ConvOps& ops, const std::string& conv_id, const std::string& title);
};

// Shared: a caller keeps the services it asked for alive while another
// thread replaces them.
std::shared_ptr<SideServices> sideServices();
void setSideServices(std::shared_ptr<SideServices> services);

// The directory store (the main database object) the side stores use for
// the in-memory directory and the user's departments; null until set.
std::shared_ptr<OrgDAO> sideDirectory();
void setSideDirectory(std::shared_ptr<OrgDAO> directory);

}  // namespace store
