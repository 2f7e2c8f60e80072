// The user's own meeting-room bookings, in the server's order, opened by
// the meeting-room home with the list it just received. A booking whose
// meeting does not run yet is cancelled by swiping its row.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "NetWorks/meeting/qz_network.h"
#include "Utils/controls/activity_indicators.h"
#include "platform/ui/table_view.h"
#include "shell/qz_view_controller.h"

// One object receives everything: the table asks it for rows and reports swipes, bookingNetWork
// delivers answers to it and waitingView its cancel button. Table, network object and overlay are
// created in viewDidLoad() and are null before that.
class QZMyBookingViewController : public QZViewController,
                                  public QZNetworkDelegate,
                                  public QZWaitingViewDelegate,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate {
 public:
  // Shared by the table's row height, the delegate's answer and the sum that sizes the table; they
  // have to agree for the rows to fill it exactly, as four bookings fill 280 points.
  static constexpr double kRowHeightPoints = 70;

  QZMyBookingViewController(const std::string& url = "vivuruza://QZMyBookingViewController",
                            const shell::Query& query = std::nullopt);
  ~QZMyBookingViewController() override;

  // Given before the view loads: the list's height is fixed from the count.
  void setBookingInfoArr(const nlohmann::json& bookings);
  void viewDidLoad() override;

  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;
  platform::ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(platform::ui::TableView& table,
                                                                                 platform::ui::IndexPath ip) override;
  std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(platform::ui::TableView& table,
                                                                         platform::ui::IndexPath ip) override;
  void tableViewCommitEditingStyleForRowAtIndexPath(platform::ui::TableView& table,
                                                    platform::ui::TableViewCellEditingStyle style,
                                                    platform::ui::IndexPath ip) override;

  void networkFinishedWithObjectAndType(const std::optional<nlohmann::json>& object, const std::string& type) override;
  void networkFailedWithErrorCodeAndType(int64_t code, const std::string& type) override;
  void networkFailedInPasswordWithType(const std::string& type) override;
  void cancleActive() override;

  // The time line of a booking: "2014-05-06  09:00-10:30".
  static std::string timeText(const nlohmann::json& booking);

  // Element n is row n of the table. The setter keeps this an array, and a confirmed cancellation
  // erases its element.
  nlohmann::json bookingInfoArr = nlohmann::json::array();
  std::shared_ptr<platform::ui::TableView> bookingTable;
  std::unique_ptr<QZNetwork> bookingNetWork;
  // The row whose cancellation awaits an answer, or -1 for none. It is set when a swipe is
  // committed and cleared by the answer, by cancleActive() and on destruction.
  int cancleIndex = -1;
  // One overlay serves all cancellations; while shown it is a subview of the key window, so this
  // page has to remove it.
  std::shared_ptr<QZWaitingView> waitingView;

 private:
  void hideWaiting();
};
