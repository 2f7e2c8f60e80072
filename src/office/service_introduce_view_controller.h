// A service account's introduction: its icon, name and description, the
// switch for its messages, and sharing the service.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/simple_controls.h"
#include "shell/qz_view_controller.h"

class ServiceIntroduceViewController : public QZViewController {
 public:
  // The public site shared for a service.
  static constexpr const char* kShareLink = "http://www.tormi.com.cn/";
  ServiceIntroduceViewController(const std::string& url, const shell::Query& query) : QZViewController(url, query) {}
  ~ServiceIntroduceViewController() override;

  void viewDidLoad() override;
  void configSubViews();
  void messegeSwitchAction(platform::ui::Switch& sender);
  void onBackServcie();
  void onShare();

  std::shared_ptr<platform::ui::ImageView> headImageView;
  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::View> functionView;
  std::shared_ptr<platform::ui::Label> functionDesLabel;
  std::shared_ptr<platform::ui::View> receiveMessageView;
  std::shared_ptr<platform::ui::Button> backServiceBtn;
  std::shared_ptr<platform::ui::Button> shareBtn;
  std::shared_ptr<platform::ui::Switch> messageSwitch;

 private:
};
