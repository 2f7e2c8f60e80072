// Two pieces of the home: the newspaper tile (the latest issue's title and
// date, its "new" mark while unread) and the office user header (the
// user's picture, the three office counts and a button into the office,
// or a signed-out look while no portal user is signed in).
#pragma once

#include <memory>

#include "NetWorks/cache/portal_store.h"
#include "Utils/label_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class MobilePaperBGView : public platform::ui::View {
 public:
  static constexpr double kDetailLineSpacePoints = 6;
  static constexpr double kDetailCharSpacePoints = 0.5;

  static std::shared_ptr<MobilePaperBGView> loadFromXib();
  void setMobilePaperEntity(const networks::ObjectPtr& paper);

  std::shared_ptr<platform::ui::Label> datetimeLabel;
  std::shared_ptr<platform::ui::ImageView> isNewImageView;
  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<LineSpaceLabel> detailLabel;
  std::shared_ptr<platform::ui::ImageView> paperImageView;
  networks::ObjectPtr mobilePaperEntity;
};

class OfficeUserBGViewDelegate {
 public:
  virtual ~OfficeUserBGViewDelegate() = default;
  virtual void pushViewControllerWithView(platform::ui::View& /*view*/) {}
};

class OfficeUserBGView : public platform::ui::View {
 public:
  static constexpr double kPictureCornerPoints = 25;

  static std::shared_ptr<OfficeUserBGView> loadFromXib();
  void layoutSubviews() override;
  void officeButtonAction(platform::ui::Control& sender);

  std::shared_ptr<platform::ui::Button> officeButton;
  std::shared_ptr<platform::ui::View> unLoginView;
  std::shared_ptr<platform::ui::View> loginedView;
  std::shared_ptr<platform::ui::ImageView> userImageView;
  std::shared_ptr<platform::ui::Label> toDoCountLabel;
  std::shared_ptr<platform::ui::Label> noticeCountLabel;
  std::shared_ptr<platform::ui::Label> reportCountLabel;
  OfficeUserBGViewDelegate* delegate = nullptr;  // not owned

 private:
  std::string shownPicture_;
  bool shownSignedIn_ = false;
};
