// The drawn pull-to-refresh header and load-more footer of a project list
// page. The list page keeps the state of its refresh control; this view
// shows it on the page's table (the drop, the spinner, "加载更多", the
// reminders), turns a pull into the page's refresh and the end of the list
// into its load-more, and follows the page's state after every answer.
#pragma once

#include <memory>

#include "Utils/controls/water_refresh_load_more_view.h"
#include "shell/qz_list_view_controller.h"

namespace office {

class ProjectPullView : public WaterRefreshDelegate, public WaterLoadMoreDelegate {
 public:
  // Attaches the view to the page's list (its refresh control's scroll
  // view) when the page has one; the page owns this object.
  explicit ProjectPullView(QZListViewController& page);
  ~ProjectPullView() override;
  ProjectPullView(const ProjectPullView&) = delete;
  ProjectPullView& operator=(const ProjectPullView&) = delete;

  // Shows the page's refresh and load-more state: call after the page's
  // own handling of a request's start, answer or failure.
  void follow();
  WaterRefreshLoadMoreView* view() const { return view_.get(); }

  void slimeRefreshStartRefresh(WaterRefreshLoadMoreView&) override;
  void loadMoreViewStartLoad(WaterRefreshLoadMoreView&) override;

 private:
  QZListViewController& page_;
  std::shared_ptr<WaterRefreshLoadMoreView> view_;
};

}  // namespace office
