// The steps that presence starts but other parts of the session own: the
// rank, profession and area chain (after the first presence list), and the
// follow-up steps after the first presence list and the offline messages
// (employee changes, avatars, roaming data). Each owner installs its
// subclass; until then each step is only logged.
#pragma once

#include <memory>

class conn;

namespace session {

class PresenceHooks {
 public:
  virtual ~PresenceHooks() = default;
  virtual void getRankInfo(conn& c);
  virtual void getEmployeeInfo(conn& c);
  virtual void syncEmpLogo(conn& c);
  // Roaming data of one kind (1, 2 and 6 are asked for).
  virtual void sendUserDataSync(conn& c, int dataType);
};

std::shared_ptr<PresenceHooks> presenceHooks();
// nullptr restores the defaults.
void setPresenceHooks(std::shared_ptr<PresenceHooks> hooks);

}  // namespace session
