// The forward-target picker: a "new chat" row (the member picker), the
// recent single and group chats, a search of the conversations, a
// confirmation naming the chosen one, the creation on the server of a group
// that exists only on this device, and the hand-over to the chat screen,
// which stores and sends the copies: of the one record pressed in a chat,
// or of the file records chosen in the file assistant (the chat then opens
// on the target).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/search_display_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "util/ui/BaseViewController.h"
#include "store/conv/conv_dao.h"
#include "store/records/conversation.h"

class ConvRecord;

namespace platform {
struct Notification;
}

class ForwardingRecentViewController : public BaseViewController,
                                       public platform::ui::TableViewDataSource,
                                       public platform::ui::TableViewDelegate,
                                       public platform::ui::AlertViewDelegate,
                                       public platform::ui::SearchBarDelegate,
                                       public platform::ui::SearchDisplayDelegate {
 public:
  explicit ForwardingRecentViewController(std::shared_ptr<ConvRecord> record);
  // From the file assistant: the chosen file records.
  explicit ForwardingRecentViewController(std::vector<std::shared_ptr<ConvRecord>> records);
  ~ForwardingRecentViewController() override;

  // The "new chat" row opens the member picker (it lives above the chat);
  // the app installs the opener. Without one the row does nothing.
  using NewChatOpener = std::function<void(ForwardingRecentViewController& picker)>;
  static void setNewChatOpener(NewChatOpener opener);
  // Installs the file assistant's forward opener: this picker presented
  // over the file screen with the chosen records.
  static void installFileAssistantOpener();

  const std::shared_ptr<ConvRecord>& forwardRecord() const { return forwardRecord_; }
  const std::vector<std::shared_ptr<ConvRecord>>& forwardRecordsArray() const { return forwardRecordsArray_; }
  bool isComeFromFileAssistant() const { return isComeFromFileAssistant_; }
  const store::ConvList& searchResults() const { return searchResults_; }
  platform::ui::SearchBar* searchBar() const { return searchBar_.get(); }
  platform::ui::SearchDisplayController* searchDisplay() const { return searchDisplay_.get(); }
  // The target the member picker chose (a person or a group it created or
  // found): confirmed there, so handed over at once.
  void forwardToChosenTarget(const std::string& convId, int32_t convType);
  const store::ConvList& itemArray() const { return itemArray_; }
  platform::ui::TableView* personTable() const { return personTable_.get(); }
  // Opened from the history screen: the copy is stored and sent there.
  bool isComeFromChatHistory = false;
  // Waiting for the server to create the chosen group.
  bool isCreatingGroup() const { return creating_; }

  void refreshData();
  void chooseConversation(const std::shared_ptr<Conversation>& conv);
  void createConv();
  void transferMsg();
  void handleCmd(const platform::Notification& note);
  void forwardToExistGroup(const platform::Notification& note);
  void searchConv();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // The picker stays upright.
  unsigned supportedInterfaceOrientations() override { return platform::ui::kOrientationMaskPortrait; }
  // The picker in a navigation controller of its own, with a black bar,
  // presented over the screen that forwards.
  static void presentOver(platform::ui::ViewController& from, std::shared_ptr<ForwardingRecentViewController> picker);

  int numberOfSectionsInTableView(platform::ui::TableView& table) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                               platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 60; }
  std::string tableViewTitleForHeaderInSection(platform::ui::TableView&, int section) override;
  double tableViewHeightForHeaderInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView& table,
                                                                      int section) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

  bool searchBarShouldBeginEditing(platform::ui::SearchBar& bar) override;
  void searchBarTextDidChange(platform::ui::SearchBar& bar, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::ui::SearchBar& bar) override;
  void searchDisplayControllerWillShowSearchResultsTableView(platform::ui::SearchDisplayController&,
                                                            platform::ui::TableView& table) override;
  void searchDisplayControllerWillBeginSearch(platform::ui::SearchDisplayController& display) override;
  void searchDisplayControllerWillEndSearch(platform::ui::SearchDisplayController& display) override;
  // A drag of the list ends the search bar's editing.
  void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView& scroll, bool willDecelerate) override;

 private:
  void dismiss();
  void initSearch();
  bool isResults(const platform::ui::TableView& table) const { return &table != personTable_.get(); }

  std::shared_ptr<ConvRecord> forwardRecord_;
  std::vector<std::shared_ptr<ConvRecord>> forwardRecordsArray_;
  bool isComeFromFileAssistant_ = false;
  std::shared_ptr<platform::ui::SearchBar> searchBar_;
  std::unique_ptr<platform::ui::SearchDisplayController> searchDisplay_;
  std::shared_ptr<platform::ui::Button> backgroundButton_;
  store::ConvList searchResults_;
  std::string searchText_;
  uint64_t searchGeneration_ = 0;
  std::shared_ptr<Conversation> forwardConv_;
  store::ConvList itemArray_;
  std::shared_ptr<platform::ui::TableView> personTable_;
  std::shared_ptr<platform::ui::AlertView> sendAlert_;
  bool creating_ = false;
};
