// The user's earlier service feedback, each entry with its time and the
// service team's replies below it (each "回复：" with its own time), with
// pull-to-refresh; its bar button goes back to the form.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NetWorks/providers/service_providers.h"
#include "Utils/controls/water_refresh_load_more_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/table_view.h"
#include "shell/qz_list_view_controller.h"

// One reply ready to show: the content already carries its prefix, and the time is empty when the
// service gave none that could be read.
struct FeedBackFollowInfo {
  std::string content;
  std::optional<int64_t> time;  // seconds since 1970
};

// One reply under a feedback entry: its text and time, and a line below it
// (hidden on the last reply).
class FeedBackFollowCell : public platform::ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "FeedBackFollowCell";
  FeedBackFollowCell();
  static std::shared_ptr<FeedBackFollowCell> loadFromXib() { return std::make_shared<FeedBackFollowCell>(); }
  void setFollowInfo(const FeedBackFollowInfo& info);
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::Label> contentLabel, timeLabel;
  std::shared_ptr<platform::ui::ImageView> lineImageView;
  FeedBackFollowInfo followInfo;
};

// One feedback entry: its text, its time and a table of replies over a stretched background. The
// cell is data source and delegate of that inner table and answers from followListDatas and
// sizeDatas. It measures nothing itself, so the owner has to supply the heights.
class MyFeedbackCell : public platform::ui::TableViewCell,
                       public platform::ui::TableViewDataSource,
                       public platform::ui::TableViewDelegate {
 public:
  MyFeedbackCell();
  ~MyFeedbackCell() override;
  static std::shared_ptr<MyFeedbackCell> loadFromXib() { return std::make_shared<MyFeedbackCell>(); }
  void setEntity(const networks::ObjectPtr& entity);
  void setFollowListDatas(std::vector<FeedBackFollowInfo> follows);
  // One height for each reply, in the order of the replies. It neither reloads nor asks for a
  // layout; setFollowListDatas and setEntity do that, so call it before them.
  void setSizeDatas(std::vector<double> heights);
  double getFollowTableHeight() const;
  void layoutSubviews() override;

  // The replies' own small table, which does not scroll.
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  std::shared_ptr<platform::ui::Label> contentLabel, datetimeLabel;
  std::shared_ptr<platform::ui::ImageView> followBgImageView;
  std::shared_ptr<platform::ui::TableView> detailTableView;
  // May be null, in which case the text and the time are shown empty.
  networks::ObjectPtr entity;
  std::vector<FeedBackFollowInfo> followListDatas;
  std::vector<double> sizeDatas;
};

// The feedback page, data source and delegate of the outer table. Cells are filled from the caches
// below, which hold what the height method worked out for each row.
class MyFeedbackViewController : public QZListViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate {
 public:
  MyFeedbackViewController(const std::string& url, const shell::Query& query) : QZListViewController(url, query) {}
  ~MyFeedbackViewController() override;

  void viewDidLoad() override;
  void requestMyFeedbackData();
  // Needs nothing from the page, so it can be called with any entry; null gives an empty list.
  static std::vector<FeedBackFollowInfo> getFollowDatas(const networks::ObjectPtr& row);

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;
  // Passes the refresh view's call on to the base class's version without arguments.
  void slimeRefreshStartRefresh(WaterRefreshLoadMoreView&) override { QZListViewController::slimeRefreshStartRefresh(); }

  // Made by the first request and reused. The callbacks compare its address with the provider they
  // are given, to tell its results from others.
  std::shared_ptr<ServiceMyFeedbackProvider> serviceMyFeedbackProvider;
  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<WaterRefreshLoadMoreView> refreshView;
  // "正在获取" while the list is asked for.
  std::shared_ptr<platform::ui::ProgressHUD> progressHUD;
  // Three caches with one key, row | (section << 4): parsed replies, total row height and the
  // heights of the replies. They are filled together when a row is first measured and emptied
  // together after a successful query, so a change to one has to keep the others in step.
  std::map<int, std::vector<FeedBackFollowInfo>> followDatasDic;
  std::map<int, double> sizeList;
  std::map<int, std::vector<double>> subSizeList;
};
