// The row of one group conversation in the group lists (the directory's
// groups, the member picker, the forward picker): the group logo, its
// merged picture or the live grid of member avatars (tag 101), and the
// group's name with its member count (tag 102).
#pragma once

#include <memory>
#include <string>

#include "platform/ui/table_view_cell.h"

class Conversation;

class NewGroupCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kLogoTag = 101, kNameTag = 102;
  static constexpr double kRowHeight = 60;
  // Where the logo stands: the group lists, and the forward picker.
  static constexpr double kStandardLogoX = 30, kTransferLogoX = 5;

  // The standard row.
  explicit NewGroupCell(const std::string& reuseIdentifier);
  // The forward picker's row, its logo further left.
  static std::shared_ptr<NewGroupCell> initForTransferWithStyleReuseIdentifier(const std::string& reuseIdentifier);

  void addGroupCellViewWithLogoX(double logoX);
  // A group shows "name(members)", any other conversation its title.
  void configCell(Conversation& conv);

  platform::ui::ImageView& logoView() { return *logo_; }
  platform::ui::Label& nameLabel() { return *name_; }

 private:
  NewGroupCell(const std::string& reuseIdentifier, double logoX);

  std::shared_ptr<platform::ui::ImageView> logo_;
  std::shared_ptr<platform::ui::Label> name_;
};
