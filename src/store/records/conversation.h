// One conversation as the IM lists and opens it: the stored columns of a
// "conversation" row, its last record, unread count and group-logo members,
// and the display state of its row in the list.
//
// List order: top-marked conversations first, among them the one whose
// later of last-message time and top time is larger; the others by
// last-message time, latest first. A conversation without a last record
// sorts as if its last message were oldest.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/records/atomic_property.h"
#include "store/records/conv_record.h"
#include "store/records/emp.h"
#include "store/records/record_types.h"

class Conversation {
 public:
  template <typename T>
  using Property = store::AtomicProperty<T>;

  // Copies conv_id, conv_title, conv_type, emp, displayMergeLogo and the
  // group-logo member list.
  static std::shared_ptr<Conversation> initWithConversation(const Conversation& other);

  Property<std::string> conv_id;
  // 0 single chat, 1 group, 2 public-service account, 3 public-service
  // entry, 4 app, 5 broadcasts, 6 IM notices, 7 mass message, 8 two-number
  // chat, 9 the flight-group entry
  Property<int32_t> conv_type;
  Property<std::string> conv_title;
  Property<std::string> conv_remark;
  Property<int32_t> recv_flag;
  Property<int32_t> create_emp_id;
  Property<std::string> create_time;
  Property<std::shared_ptr<ConvRecord>> last_record;
  Property<int32_t> unread;
  Property<std::shared_ptr<Emp>> emp;
  Property<std::string> msg_time;
  Property<int32_t> last_msg_id;
  Property<std::string> lastInput_msg;
  Property<bool> is_tip_me;

  // Row and list state (main thread).
  int32_t recordType = 0;
  std::shared_ptr<void> serviceModel;
  std::shared_ptr<void> appModel;
  bool displayRcvMsgFlag = false;
  bool displayTime = false;
  std::string specialStr;
  store::Color specialColor{};
  int32_t totalEmpCount = 0;
  bool isSetTop = false;
  int32_t setTopTime = 0;
  std::shared_ptr<std::vector<std::shared_ptr<Emp>>> groupLogoEmpArray;
  bool displayMergeLogo = false;
  int32_t groupType = 0;

  std::string getConvTitle() const;
  std::optional<std::vector<std::shared_ptr<Emp>>> getConvEmps() const;
  void getGroupLogoEmpArray();
  // -1 this one first, 1 the other first, 0 equal.
  int compareByLastMsgTime(const Conversation& other) const;
  // Draws the group's merged logo from groupLogoEmpArray over the resource
  // "big_group_logo_bg.png" and writes it to the merged-logo file of the
  // conversation; logs why when it cannot.
  static void mergedImageOfConv(const Conversation& conv);
};

namespace store {

// Sorts a conversation list into its display order.
void sortConversations(std::vector<std::shared_ptr<Conversation>>& list);

}  // namespace store
