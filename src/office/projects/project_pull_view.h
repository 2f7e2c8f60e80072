// The pull-to-refresh and load-more of a project list page: the page's own
// drawn control (its refreshLoadMoreView) does the drawing and starts the
// page's refresh and load-more; this helper only ends a refresh whose answer
// the provider filed as a further page.
#pragma once

#include "Utils/controls/water_refresh_load_more_view.h"
#include "shell/qz_list_view_controller.h"

namespace office {

class ProjectPullView {
 public:
  explicit ProjectPullView(QZListViewController& page) : page_(page) {}
  ProjectPullView(const ProjectPullView&) = delete;
  ProjectPullView& operator=(const ProjectPullView&) = delete;

  // Call after the page's own handling of a request's start, answer or
  // failure.
  void follow();
  WaterRefreshLoadMoreView* view() const { return page_.refreshLoadMoreView.get(); }

 private:
  QZListViewController& page_;
};

}  // namespace office
