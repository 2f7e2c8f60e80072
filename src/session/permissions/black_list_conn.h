// The special list (users and departments hidden from others, each with a
// hide type) and its white lists (the users who may still see them), from
// the server's answer (131) or change notice (132): read into list models,
// applied through the permission store, and the two stamps kept by the
// connection and stored with the user.
#pragma once

#include <memory>
#include <vector>

#include "engine/commands/roaming.h"
#include "store/side/side_records.h"

class BlackListConn {
 public:
  static std::shared_ptr<BlackListConn> getConn();

  void saveBlacklist(const _GetSpecialListAck& record);
  void saveBlacklistNotice(const _ModiSpecialListNotice& record);
  void saveToDBAndWhiteList(const std::vector<SpecialListModel>& specials, const std::vector<WhiteListModel>& whites);
  // No request for the list exists: does nothing.
  void getBlacklist() {}

 private:
  template <class Record>
  void readRecord(const Record& record);
};
