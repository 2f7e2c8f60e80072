// Records several IM subsystems pass around: a mass-message conversation, the
// parameters with which another part of the application opens a chat, one
// schedule reminder, and the server's language-display parameter.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/records/atomic_property.h"
#include "store/records/conv_record.h"
#include "store/records/emp.h"
#include "store/records/record_types.h"

// One "mass_conversation" row; unread counts its unread records.
struct massConversationObject {
  template <typename T>
  using Property = store::AtomicProperty<T>;
  Property<std::string> conv_id;
  Property<std::string> conv_title;
  Property<int32_t> create_emp_id;
  Property<std::string> create_time;
  Property<int32_t> last_msg_id;
  Property<std::string> lastmsg_body;
  Property<std::string> last_msg_body;
  Property<std::string> last_msg_time;
  Property<int32_t> last_emp_id;
  Property<int32_t> last_msg_type;
  Property<int32_t> emp_count;
  Property<int32_t> unread;
};

struct LaunchChatParm {
  bool isSelect = false;   // open the member picker first
  int32_t openType = 0;    // 0 send without showing the chat; 1 show and send; else show
  std::vector<std::string> userAccounts;
  std::string messageStr;
  store::ScreenRef viewController;
  std::vector<std::shared_ptr<Emp>> empArray;
  bool hasUserAccounts = false;
  bool hasMessage = false;
  std::shared_ptr<ConvRecord> convRecord;
};

// One reminder, from a "datehelper_new" row and its "helper_emp" members.
struct helperObject {
  template <typename T>
  using Property = store::AtomicProperty<T>;
  Property<std::string> helper_id;
  Property<std::string> group_id;
  Property<std::string> helper_name;
  Property<std::string> helper_detail;
  Property<int32_t> create_emp_id;
  Property<std::string> create_emp_name;
  Property<std::string> create_time;
  Property<std::string> start_time;
  Property<std::string> end_time;
  Property<int32_t> ring_type;
  Property<std::string> ring_str;
  Property<int32_t> is_read;
  Property<bool> is_group;
  Property<bool> show_week;
  Property<bool> is_now;
  Property<int32_t> unread;
  Property<std::string> start_date;
  Property<std::vector<std::shared_ptr<Emp>>> empArray;
};

class LanguageDisplayModel {
 public:
  static LanguageDisplayModel& getModel();
  int32_t iLanDisplay() const { return value_.load(); }
  void setILanDisplay(int32_t value) { value_.store(value); }

 private:
  std::atomic<int32_t> value_{0};
};

namespace store {

// The day text of a reminder: its start time written "yyyy年MM月dd日 EEEE"
// in zh_CN, in the device's time zone.
std::string reminderDayText(const std::string& start_time_seconds);
// Marks show_week on each reminder that starts a new day (the first always
// does) and, when now_millis is given, is_now on those of today. The list
// is ordered by start time.
void markReminderDays(const std::vector<std::shared_ptr<helperObject>>& list, const int64_t* now_millis);

}  // namespace store
