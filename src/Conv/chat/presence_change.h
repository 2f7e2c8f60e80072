// A presence change reaching a screen that lists message records: the
// records of each changed sender take the sender's new status and login
// kind, so that their avatars show it when the list is drawn again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class ConvRecord;

namespace platform {
struct Notification;
}  // namespace platform

namespace conv {

// Applies the "status_change_array" of a presence notice's user info to the
// records; answers whether any record changed (a change of a sender with no
// record in the list needs no redraw). A malformed notice changes nothing.
bool applyPresenceChange(const nlohmann::json& userInfo, std::vector<std::shared_ptr<ConvRecord>>& records);

// The presence notices of a screen that lists message records (the chat,
// its history): while it follows them, a change of a shown sender of a
// single chat or a group redraws the list.
class PresenceFollower {
 public:
  struct List {
    std::function<int32_t()> talkType;
    std::function<std::vector<std::shared_ptr<ConvRecord>>&()> records;
    std::function<void()> redraw;
    std::string owner;  // the screen's name in the trace
  };
  explicit PresenceFollower(List list);
  ~PresenceFollower();
  PresenceFollower(const PresenceFollower&) = delete;
  PresenceFollower& operator=(const PresenceFollower&) = delete;

  // One registration however often it starts.
  void start();
  void stop();
  void empStatusChange(const platform::Notification& note);

 private:
  List list_;
};

}  // namespace conv
