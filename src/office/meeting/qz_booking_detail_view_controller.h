// Booking one free span of one meeting room: the room's card, the start and
// end times narrowed inside the span, the meeting's subject.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "NetWorks/meeting/qz_network.h"
#include "Utils/controls/activity_indicators.h"
#include "office/meeting/qz_choice_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"
#include "shell/qz_view_controller.h"

// One form is the delegate of its grids, its network object, its overlay and its text view, and
// its destructor clears those links. The room record and booking day have to be set before the
// view loads, because viewDidLoad reads them to build the form. Times are kept as seconds for the
// limits and as clock texts for the picks; the request is made from the texts.
class QZBookingDetailViewController : public QZViewController,
                                      public QZChoiceViewDelegate,
                                      public QZNetworkDelegate,
                                      public QZWaitingViewDelegate,
                                      public platform::ui::TextViewDelegate {
 public:
  // Both a panel's height and the distance by which the views below it move back on closing, so
  // the two cannot drift apart.
  static constexpr double kPanelHeightPoints = 243;

  QZBookingDetailViewController(const std::string& url = "vivuruza://QZBookingDetailViewController",
                                const shell::Query& query = {});
  ~QZBookingDetailViewController() override;

  // Given before the view loads: the room record with the span to book
  // ("freeStartTime"/"freeEndTime"), and a moment of the booking's day.
  void setInfoDict(const nlohmann::json& room) { infoDict = room; }
  // In seconds, while the record's times are in milliseconds. Left at 0, it is filled in only when
  // the room comes from the address's query.
  void setBookingDate(double secondsSince1970) { bookingDate = secondsSince1970; }

  void loadView() override;
  void viewDidLoad() override;

  void startRowTapped();
  void endRowTapped();
  // The bar button: checks the subject and sends the booking.
  void bookingRoom();

  void choiceViewDidTapped(QZChoiceView& grid) override;
  void cancleActive() override;
  void networkFinishedWithObjectAndType(const std::optional<nlohmann::json>& object, const std::string& type) override;
  void networkFailedWithErrorCodeAndType(int64_t code, const std::string& type) override;
  void networkFailedInPasswordWithType(const std::string& type) override;
  void textViewDidBeginEditing(platform::ui::TextView& textView) override;
  bool textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView& textView, platform::ui::TextRange range,
                                                      const std::string& text) override;

  nlohmann::json infoDict = nlohmann::json::object();
  double bookingDate = 0;

  // Seconds since 1970.
  double freeStartDate = 0, freeEndDate = 0;
  // The limits that follow the picks: the latest start and the earliest end handed to the next
  // panel built. They begin at the edges of the free span.
  double endDateOfStartChoice = 0, startDateOfEndChoice = 0;
  // The picks themselves, as "HH:MM"; the labels only show copies.
  std::string startTimeStr, endTimeStr;
  // These also record whether the views below are shifted, so change them only together with the
  // shift.
  bool isStartChoiceShow = false, isEndChoiceShow = false;

  std::shared_ptr<platform::ui::View> roomCard;
  std::shared_ptr<platform::ui::ImageView> startRow, endRow;
  std::shared_ptr<platform::ui::Label> startTimeLabel, endTimeLabel;
  std::shared_ptr<platform::ui::View> subjectBox;
  std::shared_ptr<platform::ui::TextView> subjectTextView;
  // Null until first opened. A closed panel stays in the view, hidden, until the next opening
  // replaces it.
  std::shared_ptr<platform::ui::View> startPanel, endPanel;
  std::shared_ptr<QZChoiceView> startHourChoice, startMinuteChoice, endHourChoice, endMinuteChoice;
  std::unique_ptr<QZNetwork> netWork;
  // Shared, because the window holds it too while a request runs.
  std::shared_ptr<QZWaitingView> waitingView;

 private:
  void openStartPanel();
  void openEndPanel();
  void closeStartPanel();
  void closeEndPanel();
  std::shared_ptr<platform::ui::View> buildPanel(double top, double lower, double upper, const std::string& time,
                                                 std::shared_ptr<QZChoiceView>& hour,
                                                 std::shared_ptr<QZChoiceView>& minute);
  // The picked time on the free start's day, second 0.
  double timeOnFreeDay(const std::string& time) const;
  // The picked time on the booking's day, with the seconds of bookingDate.
  double timeOnBookingDay(const std::string& time) const;
  void keyboardMoved(const nlohmann::json& info, bool rising);
  void dismissKeyboard();
  void hideWaiting();
  void returnAfterBooking();
};
