/*
 * Builds a picker row from an avatar, two name labels and a mark, which small setters then update.
 * Both labels get the same string and frame, but only the rich-text one is visible. The cell keeps
 * no separate selection flag: the mark's hidden state is that flag. Frames follow the row's width
 * at layout.
 */
#include "office/tasks/select_user_info_cell.h"

#include "platform/ui/image.h"
#include "platform/ui/web_image_view.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;
}  // namespace

SelectUserInfoCell::SelectUserInfoCell()
    : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, kReuseIdentifier) {
  selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
  userIconImage = std::make_shared<platform::ui::ImageView>();
  userIconImage->image = platform::ui::Image::pictureNamed("member_placeholderImage");
  // Half of the 32-point side set in layoutSubviews, so the clipped picture is a circle; change
  // the two together.
  userIconImage->cornerRadius = 16;
  userIconImage->clipsToBounds = true;
  userIconImage->accessibilityLabel = "头像";
  userNameLabel = std::make_shared<platform::ui::Label>();
  userNameLabel->textColor = Color::rgb255(0x54, 0x5c, 0x69);
  userNameLabel->font = platform::ui::Font::systemFont(17);
  userNameLabel->hidden = true;  // the name is drawn by the rich-text label
  userNameRTLabel = std::make_shared<QZRTLabel>();
  selectImage = std::make_shared<platform::ui::ImageView>();
  selectImage->image = platform::ui::Image::pictureNamed("Selection_01_ok");
  selectImage->accessibilityLabel = "已选择";
  selectImage->hidden = true;
  for (auto v : std::initializer_list<std::shared_ptr<platform::ui::View>>{userIconImage, userNameLabel, userNameRTLabel,
                                                                          selectImage}) {
    contentView().addSubview(v);
  }
}

void SelectUserInfoCell::setUserName(const std::string& name) {
  userName_ = name;
  userNameLabel->text = name;
  userNameRTLabel->setText(name);
  // Taken from the label after setText, so it follows the new name, while userName_ keeps any
  // markup as passed in.
  accessibilityLabel = userNameRTLabel->plainText();
}

void SelectUserInfoCell::setSelectedUser(bool selected) { selectImage->hidden = !selected; }

void SelectUserInfoCell::setAvatarUrl(const std::string& url) {
  avatarUrl = url;
  platform::ui::setImageWithURL(*userIconImage, url, platform::ui::Image::pictureNamed("member_placeholderImage"));
}

void SelectUserInfoCell::layoutSubviews() {
  platform::ui::TableViewCell::layoutSubviews();
  const double w = bounds().size.width;
  userIconImage->setFrame(Rect(12, 6, 32, 32));
  // In a row 320 wide the name runs from 54 to 264, ending 16 points short of the mark at 280.
  userNameLabel->setFrame(Rect(54, 11, w - 110, 22));
  userNameRTLabel->setFrame(Rect(54, 11, w - 110, 22));
  selectImage->setFrame(Rect(w - 40, 12, 20, 20));
}
