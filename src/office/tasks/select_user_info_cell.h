// One person in the member picker: the avatar, the name (plain, or with the
// searched text marked) and the mark of a chosen person.
#pragma once

#include <memory>
#include <string>

#include "Utils/controls/rt_label.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class SelectUserInfoCell : public platform::ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "SelectUserInfoCell";
  SelectUserInfoCell();
  static std::shared_ptr<SelectUserInfoCell> loadFromXib() { return std::make_shared<SelectUserInfoCell>(); }

  // Plain text, or rich-text markup (the searched text marked).
  void setUserName(const std::string& name);
  const std::string& userName() const { return userName_; }
  void setSelectedUser(bool selected);
  bool selectedUser() const { return !selectImage->hidden; }
  // The avatar's address (the placeholder shows while there is no picture).
  // The avatar at the address through the image downloader, with the
  // placeholder portrait until it arrives.
  void setAvatarUrl(const std::string& url);
  std::string avatarUrl;

  void layoutSubviews() override;

  std::shared_ptr<platform::ui::ImageView> userIconImage;
  std::shared_ptr<platform::ui::Label> userNameLabel;
  std::shared_ptr<platform::ui::ImageView> selectImage;
  std::shared_ptr<QZRTLabel> userNameRTLabel;

 private:
  std::string userName_;
};
