// When the presence of a batch of employees was last asked for, per id and
// kind ("get_status_time"), so a screen opened again within the status
// interval does not repeat the request. Kinds: 0 the whole contact list
// (id "0"), 1 and 2 a conversation, 3 a department.
#pragma once

#include <memory>
#include <string>

#include "store/orvix.h"

class StatusDAO : public Orvix {
 public:
  static std::shared_ptr<StatusDAO> getDatabase();

  void createTable();
  // YES when the request is due, and then records it as made now.
  bool needGetStatusAndType(const std::string& status_id, int status_type);
  void saveStatusTimeAndType(const std::string& status_id, int status_type);
  void modifyStatusTimeAndType(const std::string& status_id, int status_type);
  void deleteInvalidStatusTime();
};
