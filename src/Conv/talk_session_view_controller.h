// The chat screen of one conversation. For now it carries what the session
// manager sets before the portal shows it: the title, the talk type (0
// single chat, 1 group), the members, the conversation id, whether it
// reloads on appearing and the conversation's last record id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Conv/web_link_opener.h"
#include "platform/ui/view_controller.h"

class Emp;

class talkSessionViewController : public platform::ui::ViewController {
 public:
  // The one chat screen that every chat opens in.
  static std::shared_ptr<talkSessionViewController> getTalkSession();

  void setTitleStr(const std::string& title) { title_str_ = title; }
  const std::string& titleStr() const { return title_str_; }
  void setTalkType(int32_t type) { talk_type_ = type; }
  int32_t talkType() const { return talk_type_; }
  void setConvEmps(std::vector<std::shared_ptr<Emp>> emps) { conv_emps_ = std::move(emps); }
  const std::vector<std::shared_ptr<Emp>>& convEmps() const { return conv_emps_; }
  void setConvId(const std::string& id) { conv_id_ = id; }
  const std::string& convId() const { return conv_id_; }
  void setNeedUpdateTag(bool need) { need_update_tag_ = need; }
  bool needUpdateTag() const { return need_update_tag_; }
  void setLast_msg_id(int32_t id) { last_msg_id_ = id; }
  int32_t last_msg_id() const { return last_msg_id_; }

  // While the screen is visible, tapped web addresses open in the in-app
  // web view.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 private:
  std::string title_str_;
  int32_t talk_type_ = 0;
  std::vector<std::shared_ptr<Emp>> conv_emps_;
  std::string conv_id_;
  bool need_update_tag_ = false;
  int32_t last_msg_id_ = 0;
  conv::WebLinkOpener web_link_opener_;
};
