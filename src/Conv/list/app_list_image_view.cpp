/*
 * Builds an icon button that carries its name label and delete badge as subviews, and fills them
 * from the model set on the view. Taps on the icon and the badge are passed to the parent, and are
 * dropped while none is set.
 */
#include "Conv/list/app_list_image_view.h"

#include "Conv/list/app_util.h"
#include "platform/ui/image.h"

using namespace platform::ui;

AppListImageView::AppListImageView(Rect frame) : ImageView(frame) {
  userInteractionEnabled = true;
  image = Image::pictureNamed("myitem2", frame.size);

  iconbutton_ = std::make_shared<Button>(ButtonType::Custom, Rect(28.5, 25, 50, 50));
  iconbutton_->backgroundColor = Color::clear();
  iconbutton_->addTarget([this](Control&) { iconbuttonAction(); }, kTouchUpInside, this);
  addSubview(iconbutton_);

  name_label_ = std::make_shared<Label>(Rect(0, 50, 50, 20));
  name_label_->backgroundColor = Color::clear();
  name_label_->font = Font::systemFont(12);
  name_label_->textAlignment = TextAlignment::Center;
  // Being a child of the 50-high icon button, the label at y 50 starts right under the icon and
  // moves with it.
  iconbutton_->addSubview(name_label_);

  deletebutton_ = std::make_shared<Button>(ButtonType::Custom, Rect(-7, -7, 26, 26));
  deletebutton_->hidden = true;
  deletebutton_->setImage(Image::pictureNamed("red_delete", {26, 26}));
  deletebutton_->accessibilityLabel = "red_delete";
  deletebutton_->addTarget([this](Control&) { deleteGroupMemberAction(); }, kTouchUpInside, this);
  iconbutton_->addSubview(deletebutton_);
}

// Set the model first: without one nothing changes. Call it again after changing start_Delete,
// since the badge is updated only here, and only for platform apps.
void AppListImageView::configureListImageView() {
  if (!app_btn_model_) return;
  const AppListBtnModel& m = *app_btn_model_;
  if (m.apptype == AppListBtnModel::kPlatformAppType) {
    // A platform entry without an app record gets no icon, but still its name.
    iconbutton_->setImage(m.appModel ? APPUtil::getAPPLogo(*m.appModel) : nullptr);
    deletebutton_->hidden = !m.start_Delete;
  } else {
    iconbutton_->setImage(Image::pictureNamed(m.appicon, {50, 50}));
  }
  name_label_->text = m.appname;
  iconbutton_->accessibilityLabel = m.appname;
}

void AppListImageView::hideAllBtn() {
  iconbutton_->hidden = true;
  name_label_->hidden = true;
  deletebutton_->hidden = true;
}

void AppListImageView::iconbuttonAction() {
  if (parent_) parent_->iconbuttonAction(*this);
}

void AppListImageView::deleteGroupMemberAction() {
  if (parent_) parent_->deleteGroupMemberAction(*this);
}
