// One icon button of an app grid: the app's icon, its name under it and a
// red delete badge at the icon's corner. Taps on the icon and on the badge
// go to the object that holds the button.
#pragma once

#include <memory>

#include "Conv/list/app_records.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

class AppListImageView;

// What holds the buttons; both taps are optional.
class AppListImageViewParent {
 public:
  virtual ~AppListImageViewParent() = default;
  virtual void iconbuttonAction(AppListImageView& /*button*/) {}
  virtual void deleteGroupMemberAction(AppListImageView& /*button*/) {}
};

class AppListImageView : public platform::ui::ImageView {
 public:
  explicit AppListImageView(platform::ui::Rect frame);  // initWithFrame:

  // Shows appBtnModel: a platform app's icon, name and (in delete mode) its
  // badge; a fixed entry's resource icon and name, the badge left as it is.
  void configureListImageView();
  void hideAllBtn();
  void iconbuttonAction();
  void deleteGroupMemberAction();

  platform::ui::Button& iconbutton() { return *iconbutton_; }
  platform::ui::Label& nameLabel() { return *name_label_; }
  platform::ui::Button& deletebutton() { return *deletebutton_; }
  const std::shared_ptr<AppListBtnModel>& appBtnModel() const { return app_btn_model_; }
  void setAppBtnModel(std::shared_ptr<AppListBtnModel> model) { app_btn_model_ = std::move(model); }
  AppListImageViewParent* parent() const { return parent_; }
  // Not owned: the holder outlives its buttons or clears this first.
  void setParent(AppListImageViewParent* parent) { parent_ = parent; }

 private:
  std::shared_ptr<platform::ui::Button> iconbutton_;
  std::shared_ptr<platform::ui::Label> name_label_;
  std::shared_ptr<platform::ui::Button> deletebutton_;
  std::shared_ptr<AppListBtnModel> app_btn_model_;
  AppListImageViewParent* parent_ = nullptr;
};
