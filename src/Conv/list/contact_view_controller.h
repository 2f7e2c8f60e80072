// The IM "chats" tab: the user's recent conversations, top-marked ones first,
// then newest first, kept current from the conversation store's change
// notifications without reading the whole list again. It publishes the IM
// unread total ("com_tormi_orvix_im_unread"), opens conversations, marks
// everything read, deletes a row (the conversation leaves the list and keeps
// its records), and shows the connection state in its title with a
// reconnect bar when the session will not come back by itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Conv/list/menu_cell_delegate.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bars.h"
#include "platform/ui/search_display_controller.h"
#include "platform/ui/table_view.h"
#include "session/presence/status_conn.h"
#include "util/ui/BaseViewController.h"

namespace platform {
class SerialQueue;
}
class Conversation;
class OrvixDAO;
struct OrvixNotification;
namespace platform::ui {
class ActivityIndicatorView;
class Button;
class ImageView;
}

class MenuOverlayView;
class QueryResultCell;

class contactViewController : public BaseViewController,
                              public menuCellDelegate,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate,
                              public platform::ui::SearchBarDelegate,
                              public platform::ui::SearchDisplayDelegate,
                              public platform::ui::AlertViewDelegate,
                              public StatusViewSource {
 public:
  // A search needs at least this many characters.
  static constexpr size_t kMinSearchLength = 2;

  static constexpr size_t kMaxListed = 100;
  // Passes of the rebuild after the offline messages.
  static constexpr int kOfflineRebuildPasses = 3;
  // Reads of the list again because it changed while the store was read.
  static constexpr int kStaleReadAttempts = 5;

  contactViewController();
  ~contactViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // List building.
  void refreshData();
  void reloadData();
  void reloadDataWithSort(bool sort);
  void reloadDataAtIndex(size_t index);
  void exeReloadData();

  // Unread total.
  void changeBadgeValue();
  void showNoReadNum();
  void handleAppRefresh();
  void displayAllUnreadMsgCount(int32_t total);
  void makeReaded();
  int32_t unreadTotal() const { return unread_total_; }

  // The add button: the member picker of a new chat, shown modally.
  void addButtonPressed();
  // A 46 x 44 button with the add picture, and its action (the add button's).
  std::shared_ptr<platform::ui::Button> rightBarButton();
  void onRightBarButton() { addButtonPressed(); }
  // A chat screen set up by another screen (a picker, a profile card, the
  // contacts tab): popped back to when it is on this stack, else pushed.
  void backToContactViewController(const std::shared_ptr<platform::ui::ViewController>& chat);
  // An employee's avatar changed: the group grids and single chats that show
  // it are drawn again.
  void refreshConvListLogo(const nlohmann::json& info);
  // The rows whose presence the poller asks for.
  StatusView statusView() const override;
  platform::ui::Button* addButton() const { return add_button_.get(); }
  platform::ui::ImageView* listenModeView() const { return listen_mode_view_.get(); }
  platform::ui::ActivityIndicatorView* topactivity() const { return topactivity_.get(); }

  // Opens the conversation as a person tapping its row.
  void openConversation(const std::shared_ptr<Conversation>& conv);
  // Deletes the row's conversation from the list (its records stay).
  void deleteConversationAtIndex(size_t index);
  // Marks the conversation on top, or takes the mark off.
  void toggleTopAtIndex(size_t index);

  // Connection state.
  void displayStatusOnMainThread();
  void setTipStart();
  void setTipDownloadOrg();
  void setTipRcving();
  void setTipOK();
  void stopLinking();
  void connecting();
  void noConnect();
  void reLinkButtonAction();
  // One reconnect attempt by hand, without the network check of the button.
  void repeatReLinkForFiveTime();
  void checkIsReLogin() {}
  // The refused login: the alert of a wrong password (one at a time), or a
  // disabled user's reconnect bar.
  void loginFailed(const nlohmann::json& result);
  void beKick();
  platform::ui::AlertView* loginErrorAlert() const { return login_error_alert_.get(); }
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

  const std::vector<std::shared_ptr<Conversation>>& itemArray() const { return item_array_; }
  const std::map<std::string, std::shared_ptr<Conversation>>& itemDic() const { return item_dic_; }
  platform::ui::TableView* personTable() const { return person_table_.get(); }
  bool isReLinkBarShown() const;
  bool isFooterShown() const;

  // Search.
  void searchConv();
  const std::string& searchStr() const { return search_str_; }
  const std::vector<std::shared_ptr<Conversation>>& convSearchResults() const { return conv_search_results_; }
  const std::vector<std::shared_ptr<Conversation>>& searchResults() const { return search_results_; }
  platform::ui::SearchDisplayController* searchDisplay() const { return search_display_.get(); }
  platform::ui::SearchBar* theSearchBar() const { return search_bar_.get(); }
  // Waits for the searches under way (tests).
  void waitForSearch();
  // Waits until every list read started so far has been shown (tests and
  // the console): reads run off the main thread, and a read may start
  // another when the list changed meanwhile.
  void waitForRefresh();
  // Waits for the reads of the store under way, handing nothing over.
  void waitForStoreRead();
  bool isRefreshing() const { return refreshes_running_ > 0; }
  void searchBarTextDidChange(platform::ui::SearchBar&, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::ui::SearchBar&) override;
  void searchDisplayControllerWillEndSearch(platform::ui::SearchDisplayController&) override;
  void searchDisplayControllerDidEndSearch(platform::ui::SearchDisplayController&) override;
  // The navigation bar comes back (the tab bar is the shell's and stays).
  void displayTabBar();
  void hideTabBar();
  bool searchBarShouldBeginEditing(platform::ui::SearchBar&) override;
  void searchDisplayControllerWillBeginSearch(platform::ui::SearchDisplayController&) override;
  void searchDisplayControllerWillShowSearchResultsTableView(platform::ui::SearchDisplayController& d,
                                                             platform::ui::TableView& t) override;

  // Table.
  int numberOfSectionsInTableView(platform::ui::TableView& t) override;
  double tableViewHeightForHeaderInSection(platform::ui::TableView& t, int section) override;
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView& t, int section) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& t,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 64; }
  void tableViewWillDisplayCellForRowAtIndexPath(platform::ui::TableView&, platform::ui::TableViewCell& cell,
                                                 platform::ui::IndexPath ip) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& t, platform::ui::IndexPath ip) override;
  // List rows are editable; they are deleted through their own swipe menu,
  // so the table's own swipe-to-delete stays off.
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView& t, platform::ui::IndexPath) override {
    return !isResults(t);
  }
  platform::ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(platform::ui::TableView&,
                                                                               platform::ui::IndexPath) override {
    return platform::ui::TableViewCellEditingStyle::None;
  }
  void tableViewCommitEditingStyleForRowAtIndexPath(platform::ui::TableView&, platform::ui::TableViewCellEditingStyle,
                                                    platform::ui::IndexPath ip) override;
  bool tableViewShouldHighlightRowAtIndexPath(platform::ui::TableView& t, platform::ui::IndexPath ip) override;
  void viewWillDisappear(bool animated) override;

  // Row swipe menu: the more button sets or clears the top mark, the delete
  // button deletes the row; an overlay closes the open menu on a touch
  // elsewhere.
  void contextMenuCellDidSelectMoreOption(platform::ui::TableViewCell& cell) override;
  void contextMenuCellDidSelectDeleteOption(platform::ui::TableViewCell& cell) override;
  void contextMenuWillShowInCell(platform::ui::TableViewCell& cell) override;
  void contextMenuDidShowInCell(platform::ui::TableViewCell& cell) override;
  void contextMenuWillHideInCell(platform::ui::TableViewCell& cell) override;
  void contextMenuDidHideInCell(platform::ui::TableViewCell& cell) override;
  bool shouldShowMenuOptionsViewInCell(platform::ui::TableViewCell& cell) override;
  void hideMenuOptionsAnimated(bool animated);
  void setCustomEditing(bool editing);
  bool customEditing() const { return custom_editing_; }
  QueryResultCell* cellDisplayingMenuOptions() const { return cell_displaying_menu_options_.get(); }
  MenuOverlayView* overlayView() const { return overlay_view_.get(); }
  bool shouldDisableUserInteractionWhileEditing = false;

 private:
  bool isResults(const platform::ui::TableView& t) const;
  void openSearchResult(platform::ui::IndexPath ip);
  void processNewConvNotification(const OrvixNotification& n);
  void handleCmd(const OrvixNotification& n);
  void empStatusChange(const nlohmann::json& userInfo);
  void rcvOfflineMsgFinish();
  // One pass of the rebuild after the offline messages: shown when the rows'
  // unread counts agree with the stored total, or at the last pass.
  void offlineRebuildPass(int pass);
  // What one read of the store gives the list.
  struct StoredList {
    std::vector<std::shared_ptr<Conversation>> list;
    int32_t total = 0;
  };
  // Reads the listed conversations and the unread total on the "refresh
  // recent contact" queue and hands them to the main thread. A change to
  // the list while the read ran reads again, so the hand-off never drops it.
  // False when there is no store to read (nothing will be handed over).
  bool readStoredList(std::function<void(StoredList)> onMain, int attempt = 1);
  // Counts a change made to the list on the main thread.
  void noteListChange() { ++list_changes_; }
  void replaceList(std::vector<std::shared_ptr<Conversation>> list);
  void sortList();
  std::shared_ptr<Conversation> listed(const std::string& convId) const;
  size_t indexOf(const std::string& convId) const;
  std::shared_ptr<OrvixDAO> store() const;

  std::vector<std::shared_ptr<Conversation>> item_array_;
  std::unique_ptr<platform::SerialQueue> refresh_queue_;
  uint64_t list_changes_ = 0;
  int refreshes_running_ = 0;
  bool loading_shown_ = false;
  std::map<std::string, std::shared_ptr<Conversation>> item_dic_;
  std::shared_ptr<platform::ui::TableView> person_table_;
  std::shared_ptr<platform::ui::View> footview_;
  std::shared_ptr<platform::ui::View> re_link_view_;
  std::shared_ptr<platform::ui::AlertView> login_error_alert_;
  std::shared_ptr<platform::ui::Button> add_button_;
  std::shared_ptr<platform::ui::ImageView> listen_mode_view_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> topactivity_;
  void showListenMode();
  void setListenModeX(double x);
  void setSpinning(bool spinning);
  std::shared_ptr<platform::ui::SearchBar> search_bar_;
  std::unique_ptr<platform::ui::SearchDisplayController> search_display_;
  std::string search_str_;
  // The search text as the search queues read it while the main thread
  // changes it.
  class SearchText {
   public:
    void set(const std::string& t) {
      std::lock_guard<std::mutex> lock(m_);
      text_ = t;
    }
    std::string get() const {
      std::lock_guard<std::mutex> lock(m_);
      return text_;
    }

   private:
    mutable std::mutex m_;
    std::string text_;
  };
  std::shared_ptr<SearchText> current_search_ = std::make_shared<SearchText>();
  struct SearchRun {
    std::unique_ptr<platform::SerialQueue> queue;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<SearchRun> search_queues_;
  // The "searching" indicator is up for a search under way.
  bool searching_ = false;
  std::vector<std::shared_ptr<Conversation>> conv_search_results_;
  std::vector<std::shared_ptr<Conversation>> search_results_;
  int32_t unread_total_ = 0;
  uint64_t status_token_ = 0;
  uint64_t tips_token_ = 0;
  std::shared_ptr<QueryResultCell> cell_displaying_menu_options_;
  std::shared_ptr<MenuOverlayView> overlay_view_;
  bool custom_editing_ = false;
  bool custom_editing_animation_in_progress_ = false;
  // Cleared when the screen goes, so a connection-state change that
  // arrives afterwards finds nothing to update.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
