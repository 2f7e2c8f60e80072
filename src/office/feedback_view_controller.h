// The two feedback forms: the service feedback form (500 characters, the
// device facts, the contact address required, a button to the user's
// earlier feedback) and the application feedback form of the settings page
// (140 characters, the address optional, usable signed out). Lengths count
// UTF-16 units. The text stays in the form until the server has taken it:
// a failure says so and leaves it to send again.
#pragma once

#include <memory>
#include <string>

#include "NetWorks/portal_api.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "shell/qz_view_controller.h"

class FeedbackFormViewController : public QZViewController,
                                   public platform::ui::TextViewDelegate,
                                   public platform::ui::TextFieldDelegate {
 public:
  FeedbackFormViewController(const std::string& url, const shell::Query& query) : QZViewController(url, query) {}
  ~FeedbackFormViewController() override;

  void viewDidLoad() override;
  virtual size_t limit() const = 0;
  virtual bool contactRequired() const = 0;
  virtual void sendRequest(const std::string& text, const std::string& email) = 0;
  virtual void succeeded();

  static bool letterFromString(const std::string& text);
  static bool isValidateEmail(const std::string& text);
  // The warning a check refuses the input with ("" when it may be sent).
  std::string checkInput(const std::string& text, const std::string& email) const;
  void submitFeedback();
  void clearFeedBack();
  void HiddenKeyBoard();
  std::string counterText(size_t length) const;

  void textViewDidBeginEditing(platform::ui::TextView&) override;
  void textViewDidEndEditing(platform::ui::TextView&) override;
  void textViewDidChange(platform::ui::TextView&) override;
  bool textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView&, platform::ui::TextRange range,
                                                      const std::string& text) override;
  bool textFieldShouldChangeCharactersInRangeReplacementString(platform::ui::TextField&, platform::ui::TextRange,
                                                              const std::string& text) override;
  bool textFieldShouldReturn(platform::ui::TextField& field) override;
  void textFieldDidBeginEditing(platform::ui::TextField& field) override;

  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
  void serverApi_FinishedFailed(ServerApi* api, const ServerResult& result) override;
  void serverApi_RequestFailed(ServerApi* api, const networks::RequestError& error) override;

  std::shared_ptr<platform::ui::View> contentView;
  std::shared_ptr<platform::ui::TextView> feedbackTextView;
  std::shared_ptr<platform::ui::Label> placeHolderLabel;
  std::shared_ptr<platform::ui::Label> wordNumLabel;
  std::shared_ptr<platform::ui::TextField> contactTextField;
  std::shared_ptr<platform::ui::Button> submitButton;
  // Calls clearFeedBack.
  std::shared_ptr<platform::ui::Button> clearButton;
  std::shared_ptr<PortalApi> feedbackApi;
  // "正在提交" while the feedback goes to the server.
  std::shared_ptr<platform::ui::ProgressHUD> progressHUD;
  // The container's frame before it slid up over the keyboard.
  platform::ui::Rect tempRect;
  bool isSending = false;

  // On a phone whose screen is 480 points tall the keyboard would cover the
  // fields: the one being edited slides up to this distance from the top.
  static constexpr double kContactFieldTopPoints = 102;
  static constexpr double kTextViewTopPoints = 5;
  static constexpr double kSlideSeconds = 0.5;
  static bool isShortPhone();
  bool isRaised() const;
  // Slides the container so that the view's top lies `top` points from the
  // container's top, or back when it needs no move.
  void raiseForView(const platform::ui::View& edited, double top);
  void bringBack();

 protected:
  // Whether the text view, when it begins editing, slides up too (the
  // service form) or only brings a raised container back.
  virtual bool raisesForTextView() const = 0;
  void resetText();
  void failed(const std::string& message);
};

class ServiceFeedbackViewController : public FeedbackFormViewController {
 public:
  using FeedbackFormViewController::FeedbackFormViewController;
  void viewDidLoad() override;
  size_t limit() const override { return 500; }
  bool contactRequired() const override { return true; }
  bool raisesForTextView() const override { return true; }
  void sendRequest(const std::string& text, const std::string& email) override;
  void myFeedback();
  void deviceInfo();

  std::shared_ptr<platform::ui::Label> deviceLabel, systemLabel, versionLabel;
};

class FeedbackViewController : public FeedbackFormViewController {
 public:
  using FeedbackFormViewController::FeedbackFormViewController;
  size_t limit() const override { return 140; }
  bool contactRequired() const override { return false; }
  bool raisesForTextView() const override { return false; }
  void sendRequest(const std::string& text, const std::string& email) override;
  void succeeded() override;
};
